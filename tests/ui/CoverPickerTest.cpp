#include "library/DatabaseSettings.h"
#include "PlayerWindowFixture.h"
#include "Rendering.h"
#include "library/Statement.h"
#include "metadata/Tags.h"
#include "online/StandInCoverServices.h"
#include "ui/CoverPicker.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
std::string imageBytes (juce::Colour colour, bool png = false)
{
    juce::Image image (juce::Image::RGB, 40, 40, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    if (png)
        juce::PNGImageFormat().writeImageToStream (image, out);
    else
        juce::JPEGImageFormat().writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** The cover picker against stand-ins for Deezer and iTunes on 127.0.0.1. */
class CoverPickerTest : public test::PlayerWindowTest
{
protected:
    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        environment.set ("ZELVO_DEEZER_URL", covers.deezer.address()).set ("ZELVO_ITUNES_URL", covers.iTunes.address());
        // Only the picker asks the services.
        DatabaseSettings (*db).set ("covers.online", "0");
        // Only these two images are served; any other path, such as /missing.jpg, fails to
        // download.
        covers.serveImage ("/red.jpg", imageBytes (juce::Colours::red));
        covers.serveImage ("/green.jpg", imageBytes (juce::Colours::green));
    }

    std::unique_ptr<CoverPicker> makePicker (juce::int64 id)
    {
        auto picker = std::make_unique<CoverPicker> (*player, id);
        // Counts each close, so tests can check whether the picker closed and how often.
        picker->onClose = [this] { ++closed; };
        return picker;
    }

    bool waitForAnswer (CoverPicker& picker)
    {
        // Waits up to 30 seconds for the search to end.
        return test::waitUntil ([&] { return ! picker.isSearching(); }, 30000);
    }

    juce::String coverStatus (juce::int64 id)
    {
        Statement query (player->library().database(), "SELECT status FROM online_covers WHERE song_id = ?");
        query.bind (1, id);
        // Gives an empty string when the song has no row in online_covers.
        return query.step() ? query.columnText (0) : juce::String();
    }

    test::StandInCoverServices covers;
    int closed = 0;
};

TEST_F (CoverPickerTest, TwelveCandidatesMakeEightTilesWithTheirThumbnailsAndTheBestMatchSelected)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    // One exact hit, then 6 Deezer hits and 5 iTunes hits for other artists: 12 candidates in all,
    // one of them with an image that fails.
    covers.addDeezerHit ({ "Night Owls", "Blue Moon", "Moonlight Album", 20.0, "/red.jpg" });
    for (int i = 0; i < 6; ++i)
        covers.addDeezerHit ({ "Band " + std::to_string (i), "Blue Moon", "Deezer Album " + std::to_string (i), 200.0,
                               i == 2 ? "/missing.jpg" : "/green.jpg" });
    for (int i = 0; i < 5; ++i)
        covers.addITunesHit ({ "Singer " + std::to_string (i), "Blue Moon", "iTunes Album " + std::to_string (i), 180.0, "/green.jpg" });
    start();

    auto picker = makePicker (id);
    EXPECT_TRUE (picker->isSearching());
    EXPECT_EQ (picker->statusLine(), "Searching Deezer and iTunes...");
    EXPECT_EQ (picker->subtitle(), juce::String::fromUTF8 ("Blue Moon  \xc2\xb7  Night Owls"));
    EXPECT_FALSE (picker->useButton().isEnabled());
    ASSERT_TRUE (waitForAnswer (*picker));

    const auto& tiles = picker->session().candidates();
    // The picker keeps 8 of the 12 candidates, with the exact one first and selected.
    ASSERT_EQ (tiles.size(), 8u);
    EXPECT_TRUE (tiles.front().candidate.exact);
    EXPECT_EQ (tiles.front().candidate.album, "Moonlight Album");
    EXPECT_EQ (picker->selectedTile(), 0);
    EXPECT_TRUE (picker->useButton().isEnabled());
    EXPECT_EQ (picker->statusLine(), "Pick a cover. The first one is the best match; double-click to use it straight away.");

    // Tiles in four columns; the thumbnails arrive, a failing image leaves its placeholder.
    EXPECT_EQ (picker->tileBounds (5), juce::Rectangle<int> (24 + 166, 96 + 212, 150, 196));
    // True once every tile has a thumbnail, except those whose URL points at the missing image.
    auto arrived = [&] {
        for (const auto& tile : tiles)
            if (! tile.thumbnail.isValid() && ! tile.candidate.thumbnailUrl.contains ("missing"))
                return false;
        return true;
    };
    ASSERT_TRUE (test::waitUntil (arrived, 30000));
    for (const auto& tile : tiles)
        EXPECT_EQ (tile.thumbnail.isValid(), ! tile.candidate.thumbnailUrl.contains ("missing")) << tile.candidate.album;

    // The first tile is drawn from its thumbnail with the accent outline and the badge.
    const auto image = test::render (*picker);
    const auto first = picker->tileBounds (0);
    // 100 px into the first tile is its red thumbnail, while its top edge and the spot at 10, 12
    // show the accent.
    EXPECT_TRUE (test::near (image.getPixelAt (first.getCentreX(), first.getY() + 100), juce::Colours::red, 40));
    EXPECT_TRUE (test::near (image.getPixelAt (first.getCentreX(), first.getY()), palette().accent, 40));
    EXPECT_TRUE (test::near (image.getPixelAt (first.getX() + 10, first.getY() + 12), palette().accent, 40));
}

TEST_F (CoverPickerTest, ABestCandidateThatIsNotExactSelectsNothingAndEmptyAnswersSayWhy)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    // A hit from another artist is not exact.
    covers.addDeezerHit ({ "Someone Else", "Blue Moon", "Other Album", 200.0, "/green.jpg" });
    start();

    auto picker = makePicker (id);
    ASSERT_TRUE (waitForAnswer (*picker));
    ASSERT_EQ (picker->session().candidates().size(), 1u);
    EXPECT_FALSE (picker->session().candidates().front().candidate.exact);
    EXPECT_EQ (picker->selectedTile(), -1);
    EXPECT_FALSE (picker->useButton().isEnabled());
    picker->useSelected(); // nothing selected: nothing happens
    EXPECT_FALSE (picker->isBusy());

    // This song gets no hits, so its picker finds nothing.
    const auto other = addSong ("Unknown Tune", "Nobody");
    player->library().reload();
    auto nothing = makePicker (other);
    ASSERT_TRUE (waitForAnswer (*nothing));
    EXPECT_EQ (nothing->statusLine(), "Nothing found online. If it's one of your own tracks, choose an image file instead.");

    covers.setSearchStatus (500, 500);
    auto unreachable = makePicker (other);
    ASSERT_TRUE (waitForAnswer (*unreachable));
    EXPECT_EQ (unreachable->statusLine(), "Couldn't reach Deezer or iTunes. Check your connection and try again.");
}

TEST_F (CoverPickerTest, AChosenCoverIsKeptOnlineAndShownWhileTheFileStaysUntouched)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    covers.addDeezerHit ({ "Night Owls", "Blue Moon", "Moonlight Album", 20.0, "/red.jpg" });
    start();
    const auto path = player->library().songById (id)->path;
    // The file's bytes before a cover is chosen, to show later that the file was left unchanged.
    juce::MemoryBlock before;
    ASSERT_TRUE (juce::File (path).loadFileAsData (before));

    auto picker = makePicker (id);
    ASSERT_TRUE (waitForAnswer (*picker));
    EXPECT_FALSE (picker->removeButton().isVisible());
    EXPECT_FALSE (picker->saveIntoFileToggle().getToggleState());
    picker->useButton().triggerClick();
    test::deliverPendingMessages();
    // The download may still be running or may already have closed the picker, so either is
    // accepted.
    EXPECT_TRUE (picker->isBusy() || closed == 1);
    ASSERT_TRUE (test::waitUntil ([&] { return closed == 1; }, 30000)) << picker->status();

    EXPECT_EQ (coverStatus (id), "chosen");
    juce::MemoryBlock after;
    ASSERT_TRUE (juce::File (path).loadFileAsData (after));
    EXPECT_TRUE (after == before);
    EXPECT_TRUE (player->library().songById (id)->hasOnlineCover);
    // Every view asks the artwork cache, which now has the red cover.
    ASSERT_TRUE (test::waitUntil ([&] { return player->artworkCache().get (id, path, ArtworkCache::Size::small).isValid(); }));
    const auto cover = player->artworkCache().get (id, path, ArtworkCache::Size::small);
    EXPECT_TRUE (test::near (cover.getPixelAt (cover.getWidth() / 2, cover.getHeight() / 2), juce::Colours::red, 40));

    // A second picker offers to remove it again; the song is not looked up again.
    auto again = makePicker (id);
    EXPECT_TRUE (again->removeButton().isVisible());
    again->removeButton().triggerClick();
    test::deliverPendingMessages();
    // Removing marks the row removed and clears the song's online-cover flag.
    EXPECT_EQ (coverStatus (id), "removed");
    EXPECT_FALSE (player->library().songById (id)->hasOnlineCover);
    EXPECT_FALSE (again->removeButton().isVisible());
}

TEST_F (CoverPickerTest, WithTheToggleOnTheCoverAlsoGoesIntoTheFile)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    covers.addDeezerHit ({ "Night Owls", "Blue Moon", "Moonlight Album", 20.0, "/red.jpg" });
    start();
    const juce::File file (player->library().songById (id)->path);

    auto picker = makePicker (id);
    ASSERT_TRUE (waitForAnswer (*picker));
    // Sent synchronously so the toggle's listener has run before the cover is used.
    picker->saveIntoFileToggle().setToggleState (true, juce::sendNotificationSync);
    picker->useSelected();
    ASSERT_TRUE (test::waitUntil ([&] { return closed == 1; }, 30000)) << picker->status();

    // The downloaded JPEG is embedded in the file with its MIME type and decodes as an image.
    const auto embedded = readEmbeddedPicture (file);
    ASSERT_TRUE (embedded.has_value());
    EXPECT_EQ (embedded->mimeType, "image/jpeg");
    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (embedded->data.getData(), embedded->data.getSize()).isValid());
}

TEST_F (CoverPickerTest, ACoverThatFailsToDownloadCanBeRetriedWithAnother)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    // The first, selected candidate points at the image that is not served; the second remains to
    // retry with.
    covers.addDeezerHit ({ "Night Owls", "Blue Moon", "Broken Album", 20.0, "/missing.jpg" });
    covers.addDeezerHit ({ "Night Owls", "Blue Moon (Live)", "Live Album", 20.0, "/green.jpg" });
    start();

    auto picker = makePicker (id);
    ASSERT_TRUE (waitForAnswer (*picker));
    ASSERT_EQ (picker->selectedTile(), 0);
    picker->useSelected();
    // Use stays disabled while the download runs.
    EXPECT_EQ (picker->status(), "Downloading...");
    EXPECT_FALSE (picker->useButton().isEnabled());
    ASSERT_TRUE (test::waitUntil ([&] { return ! picker->isBusy(); }, 60000));
    EXPECT_EQ (picker->status(), "That cover couldn't be downloaded. Try another one.");
    EXPECT_TRUE (picker->useButton().isEnabled());
    EXPECT_EQ (closed, 0);
    // A failed download leaves no row in online_covers and leaves the picker open.
    EXPECT_EQ (coverStatus (id), "");
}

TEST_F (CoverPickerTest, ClosingWhileImagesAreOnTheirWayLeavesNothingBehind)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    covers.addDeezerHit ({ "Night Owls", "Blue Moon", "Moonlight Album", 20.0, "/red.jpg" });
    start();

    // Closed before the search answers.
    makePicker (id).reset();

    auto picker = makePicker (id);
    ASSERT_TRUE (waitForAnswer (*picker));
    picker->useSelected();
    // Destroyed while its download is under way.
    picker.reset();
    // The download and the thumbnails finish or stop; no answer reaches the gone picker.
    test::runMessageLoopFor (1500);
    // onClose would raise this count, so it staying at 0 shows that no callback ran after the
    // picker was gone.
    EXPECT_EQ (closed, 0);
}

TEST_F (CoverPickerTest, AnImageFileGoesIntoTheSongsFileWhateverTheToggleSays)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    start();
    const juce::File song (player->library().songById (id)->path);

    auto picker = makePicker (id);
    ASSERT_TRUE (waitForAnswer (*picker));

    const auto notAnImage = temp.file ("notes.png");
    ASSERT_TRUE (notAnImage.replaceWithText ("not a picture"));
    // A file that does not decode as an image leaves the picker open with an error.
    picker->useImageFile (notAnImage);
    EXPECT_EQ (picker->status(), "That file isn't an image ZELVO can read.");
    EXPECT_EQ (closed, 0);

    const auto png = temp.file ("cover.png");
    const auto bytes = imageBytes (juce::Colours::blue, true);
    ASSERT_TRUE (png.replaceWithData (bytes.data(), bytes.size()));
    // A readable PNG goes into the song's file at once, even with the toggle off, and the picker
    // closes without any waiting.
    picker->useImageFile (png);
    EXPECT_EQ (closed, 1);
    const auto embedded = readEmbeddedPicture (song);
    ASSERT_TRUE (embedded.has_value());
    EXPECT_EQ (embedded->mimeType, "image/png");

}
} // namespace
} // namespace zelvo

namespace zelvo
{
namespace
{
TEST_F (CoverPickerTest, TheMainComponentOpensOnePickerAndClosesItBeforeThePlayerGoes)
{
    const auto id = addSong ("Blue Moon", "Night Owls");
    start();
    auto main = std::make_unique<MainComponent> (*player);
    EXPECT_TRUE (main->canFindCover());

    main->findCover (id);
    // Counts desktop dialog windows titled Find a cover whose content is a CoverPicker.
    auto pickers = [] {
        int count = 0;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
                count += window->getName() == "Find a cover" && dynamic_cast<CoverPicker*> (window->getContentComponent()) != nullptr ? 1 : 0;
        return count;
    };
    EXPECT_EQ (pickers(), 1);
    main->findCover (id); // a second request replaces the first
    EXPECT_EQ (pickers(), 1);
    // An unknown song id closes the open picker and opens none.
    main->findCover (987654); // no such song
    EXPECT_EQ (pickers(), 0);

    main->findCover (id);
    EXPECT_EQ (pickers(), 1);
    // Destroying the main component also closes its picker.
    main.reset();
    EXPECT_EQ (pickers(), 0);
}
} // namespace
} // namespace zelvo
