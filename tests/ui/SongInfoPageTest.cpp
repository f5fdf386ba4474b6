#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "ScreenText.h"
#include "core/SettingsKeys.h"
#include "library/SongLoudnessTable.h"
#include "library/Statement.h"
#include "ui/Theme.h"
#include "support/StandInHttpServer.h"
#include "ui/SongDetails.h"
#include "ui/SongInfoPage.h"

namespace zelvo
{
namespace
{
// Scans the rows in order and returns the first row whose label matches.
juce::String detail (const Song& song, const juce::String& label)
{
    for (const auto& row : songDetails (song))
        if (row.label == label)
            return row.value;
    // A missing label yields a value no expectation uses, so the test fails on the value rather
    // than passing unnoticed.
    return "<none>";
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST (SongDetails, RowsSayWhatIsKnownAndWhatIsNot)
{
    Song song;
    song.path = "/music/a/song.flac";
    song.sampleRate = 44100;
    song.bitrate = 0;
    song.channels = 2;
    song.duration = 187.9;
    song.fileSize = 5 * 1024 * 1024;
    // juce::Time months count from zero, so month 2 is March, which gives the "03 Mar 2024"
    // expected for Added.
    song.addedAt = juce::Time (2024, 2, 3, 10, 20).toMilliseconds();

    std::vector<juce::String> labels;
    for (const auto& row : songDetails (song))
        labels.push_back (row.label);
    // Row order is fixed: the same eleven labels appear even when most values are unknown.
    EXPECT_EQ (labels, (std::vector<juce::String> { "BPM", "Key", "Length", "Genre", "Track", "Format", "File size", "Plays",
                                                    "Last played", "Added", "Location" }));

    EXPECT_EQ (detail (song, "BPM"), "Not analysed yet");
    EXPECT_EQ (detail (song, "Key"), "Not analysed yet");
    // 187.9 seconds shows as 3:07, so the fraction is dropped rather than rounded up to 3:08.
    EXPECT_EQ (detail (song, "Length"), "3:07");
    EXPECT_EQ (detail (song, "Genre"), "-");
    EXPECT_EQ (detail (song, "Track"), "-");
    EXPECT_EQ (detail (song, "Format"), utf8 ("FLAC  \xc2\xb7  44.1 kHz  \xc2\xb7  stereo"));
    EXPECT_EQ (detail (song, "File size"), juce::File::descriptionOfSizeInBytes (5 * 1024 * 1024));
    // With no plays and no skips, the skipped part of the Plays value is left out.
    EXPECT_EQ (detail (song, "Plays"), "0");
    EXPECT_EQ (detail (song, "Last played"), "Never");
    EXPECT_EQ (detail (song, "Added"), "03 Mar 2024");
    EXPECT_EQ (detail (song, "Location"), "/music/a/song.flac");

    song.bpm = 127.456;
    song.keyRoot = "F#";
    song.keyScale = "minor";
    song.genre = "House";
    song.trackNo = 3;
    song.channels = 1;
    song.bitrate = 320;
    song.sampleRate = 48000;
    // The extension's case does not matter: ".Mp3" is shown as MP3.
    song.path = "/music/a/song.Mp3";
    song.playCount = 4;
    song.skipCount = 2;
    song.lastPlayed = juce::Time (2025, 0, 9, 7, 5).toMilliseconds();
    // BPM keeps two decimals, so 127.456 rounds to 127.46.
    EXPECT_EQ (detail (song, "BPM"), "127.46");
    EXPECT_EQ (detail (song, "Key"), "F# minor");
    EXPECT_EQ (detail (song, "Track"), "3");
    // A nonzero bitrate adds a kbps part between the rate and the channels, and one channel reads
    // as mono.
    EXPECT_EQ (detail (song, "Format"), utf8 ("MP3  \xc2\xb7  48.0 kHz  \xc2\xb7  320 kbps  \xc2\xb7  mono"));
    EXPECT_EQ (detail (song, "Plays"), "4 (2 skipped)");
    EXPECT_EQ (detail (song, "Last played"), "09 Jan 2025, 07:05");

    song.discNo = 2;
    // A disc number is added in brackets after the track only once it is set.
    EXPECT_EQ (detail (song, "Track"), "3 (disc 2)");

    // DSD keeps the rate of its one-bit stream, named as DSD rates are.
    song.path = "/music/a/song.dsf";
    song.sampleRate = 2822400;
    // This bitrate is set but does not appear in the expected DSD Format string.
    song.bitrate = 5645;
    song.channels = 2;
    EXPECT_EQ (detail (song, "Format"), utf8 ("DSF  \xc2\xb7  DSD64  \xc2\xb7  2.8 MHz  \xc2\xb7  stereo"));
    song.path = "/music/a/song.dff";
    // 2 × 3072000 = 6144000 Hz shows as 6.1 MHz and DSD128, where 2822400 Hz gave 2.8 MHz and
    // DSD64.
    song.sampleRate = 2 * 3072000;
    EXPECT_EQ (detail (song, "Format"), utf8 ("DFF  \xc2\xb7  DSD128  \xc2\xb7  6.1 MHz  \xc2\xb7  stereo"));

    // A row that never had its time is not dated 1970.
    song.addedAt = 0;
    EXPECT_EQ (detail (song, "Added"), "-");
}

TEST (SongDetails, LoudnessRowsSayTheFiguresAndTheGainAndWhatIsNotKnown)
{
    using Figures = SongLoudnessTable::Figures;
    // Each case pairs the measured figures, the levelling gain and the on flag with the four
    // values expected in the rows.
    struct Case
    {
        std::optional<Figures> figures;
        LoudnessLevelling::Gain gain;
        bool on;
        std::vector<juce::String> values;
    };
    // Figures round to one decimal, for example -14.26 to -14.3 and -0.31 to -0.3. A positive gain
    // gets a plus sign. With levelling off, every row reads "-" or "Off" whatever figures are
    // passed.
    const Case cases[] {
        { Figures { -14.26, 6.54, -0.31, {} }, { -4.26, true, false, false, false }, true,
          { "-14.3 LUFS", "6.5 LU", "-0.3 dBTP", "-4.3 dB (track)" } },
        { Figures { -30.0, 2.0, -6.0, {} }, { 5.0, true, true, true, true }, true,
          { "-30.0 LUFS", "2.0 LU", "-6.0 dBTP", "+5.0 dB (album, from the file's tags, held down by peak protection)" } },
        { std::nullopt, { 2.0, false, false, false, false }, true,
          { "Not measured yet", "Not measured yet", "Not measured yet", "+2.0 dB (pre-amp only, not measured yet)" } },
        { Figures {}, {}, false, { "-", "-", "-", "Off" } },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::String> labels, values;
        for (const auto& row : loudnessDetails (c.figures, c.gain, c.on))
        {
            labels.push_back (row.label);
            values.push_back (row.value);
        }
        // All four labels appear in every case, including unmeasured and off.
        EXPECT_EQ (labels, (std::vector<juce::String> { "Loudness", "Range", "True peak", "Gain" }));
        EXPECT_EQ (values, c.values);
    }
}

class SongInfoPageTest : public test::PlayerWindowTest
{
protected:
    // The size is set before show, so the page lays out at a known 1200 × 800 that the layout
    // tests below depend on.
    std::unique_ptr<SongInfoPage> makePage (juce::int64 id)
    {
        auto page = std::make_unique<SongInfoPage> (*player, navigator);
        page->setSize (1200, 800);
        page->setVisible (true);
        page->show ({ PageId::songInfo, {}, {}, id });
        return page;
    }

    // Records the edit and route requests the page makes, so the tests can check them without a
    // real window.
    test::RecordingNavigator navigator;
};

TEST_F (SongInfoPageTest, ButtonsPlayEditAndOnlyForALibrarySong)
{
    const auto id = addSong ("Shown", "Someone");
    start();
    // Set before the page is built, because this test expects the edit button to be enabled.
    navigator.tagEditorBuilt = true;
    auto page = makePage (id);
    ASSERT_TRUE (page->song().has_value());
    EXPECT_TRUE (page->playButton().isVisible());
    EXPECT_TRUE (page->editButton().isEnabled());
    EXPECT_EQ (page->showFileButton().getButtonText(), "Show in file manager");

    page->editButton().triggerClick();
    // The navigator is read only after pending messages are delivered, so the edit request can
    // reach it through the message loop.
    test::deliverPendingMessages();
    EXPECT_EQ (navigator.editedTags, (std::vector<juce::int64> { id }));

    page->playButton().triggerClick();
    ASSERT_TRUE (test::waitUntil ([&] { return player->currentSongId() == id && player->isPlaying(); }));
    // Playing from the page leaves a queue of exactly this one song.
    EXPECT_EQ (player->queue().size(), 1);

    // A song that is not in the library: nothing to act on, nothing drawn.
    page->show ({ PageId::songInfo, {}, {}, id + 100 });
    EXPECT_FALSE (page->song().has_value());
    EXPECT_FALSE (page->playButton().isVisible());
    EXPECT_FALSE (page->editButton().isVisible());
    EXPECT_FALSE (page->showFileButton().isVisible());
}

// The page as the user sees it, read back from its picture in both themes.
TEST_F (SongInfoPageTest, TheLoudnessOfASongReadsInBothThemes)
{
    const auto id = addSong ("Shown", "Someone");
    // The song's stored file_mtime is read back and passed to store together with the figures.
    Statement mtime (*db, "SELECT file_mtime FROM songs WHERE id = ?");
    mtime.bind (1, id);
    ASSERT_TRUE (mtime.step());
    ASSERT_TRUE (SongLoudnessTable (*db).store (id, { -12.4, 7.5, -0.6, {} }, mtime.columnInt (0)));
    start();
    auto page = makePage (id);

    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        Theme::get().setDark (dark);
        // Refreshed after each theme switch so that the painting uses the current palette.
        page->refresh();
        // On the window's ground, which the page leaves to its parent.
        juce::Image image (juce::Image::ARGB, page->getWidth(), page->getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (Theme::get().palette().background);
            page->paintEntireComponent (g, false);
        }
        const auto file = temp.file (dark ? "info-dark.png" : "info-light.png");
        // juce::FileOutputStream writes after any existing content, so the old PNG is removed
        // first to leave a single fresh image.
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        // The details column alone, so that its rows read line by line.
        const auto text = test::readScreenText (file, { 40, 310, 540, 400 }, dark);
        // An empty result means no OCR is available, and the test is skipped rather than failed.
        if (text.isEmpty())
            GTEST_SKIP() << "tesseract is not there to read the page";
        // Figures and units; OCR is not to be trusted with every dot.
        for (const auto* expected : { "Loudness", "12.4 LUFS", "Range", " LU", "True peak", "0.6 dBTP", "Gain", "(track)" })
            EXPECT_TRUE (text.contains (expected)) << expected << " in:\n" << text;
        // Checks that Location, a row below the loudness block, is still read within the same
        // crop.
        EXPECT_TRUE (text.contains ("Location")) << "the rows below still fit:\n" << text;
    }
}

TEST_F (SongInfoPageTest, PillsSitRightOfTheCoverOnItsBottomEdge)
{
    const auto id = addSong ("Shown", "Someone");
    start();
    auto page = makePage (id);
    const auto& play = page->playButton();
    const auto& edit = page->editButton();
    // With the layout above, the play pill starts at x = 340 and its bottom sits at y = 284.
    EXPECT_EQ (play.getX(), 48 + 260 + 32);
    EXPECT_EQ (play.getBottom(), 24 + 260);
    // Each pill follows the one before it with an 8 px gap.
    EXPECT_EQ (edit.getX(), play.getRight() + 8);
    EXPECT_EQ (page->showFileButton().getX(), edit.getRight() + 8);
}

TEST_F (SongInfoPageTest, WithoutAnApiKeyNoSimilarTracksAreAskedFor)
{
    const auto id = addSong ("Shown", "Someone");
    start();
    auto page = makePage (id);
    EXPECT_FALSE (player->lastFm().hasApiCredentials());
    EXPECT_FALSE (page->isLoadingSimilar());
    // Without credentials no Last.fm job is queued, so nothing loads and the list stays empty.
    EXPECT_EQ (player->lastFm().jobCount(), 0);
    EXPECT_TRUE (page->similarTracks().empty());
}

TEST_F (SongInfoPageTest, SimilarTracksInTheLibraryLeadToTheirPage)
{
    // Any other method or artist gets status 400, so a wrong request shows up as no similar
    // tracks.
    test::StandInHttpServer lastFm ([] (const test::HttpRequest& request) {
        if (request.param ("method") != "track.getSimilar" || request.param ("artist") != "Someone")
            return test::HttpReply::withStatus (400);
        return test::HttpReply::json (R"({"similartracks":{"track":[
            {"name":"Elsewhere","artist":{"name":"Nobody"},"match":1.0},
            {"name":"In Library","artist":{"name":"Known"},"match":0.5}]}})");
    });
    environment.set ("ZELVO_LASTFM_URL", lastFm.address());
    const auto id = addSong ("Shown", "Someone");
    const auto known = addSong ("In Library", "Known");
    // Same title under another artist, so only a match on both title and artist can give `known`
    // for the second row.
    addSong ("In Library", "Other artist");
    start();
    // Credentials are set only after start, and the page still starts loading, so they are checked
    // when the page asks.
    player->settings().set (settingKeys::lastfmApiKey, "key");
    player->lastFm().setSharedSecret ("secret");
    ASSERT_TRUE (player->lastFm().hasApiCredentials());

    auto page = makePage (id);
    // Loading has already begun when makePage returns, so show itself starts the request.
    EXPECT_TRUE (page->isLoadingSimilar());
    ASSERT_TRUE (test::waitUntil ([&] { return ! page->isLoadingSimilar(); }));
    ASSERT_EQ (page->similarTracks().size(), 2u);

    // Painting lays the rows out: the second, a library song, is the link.
    page->createComponentSnapshot (page->getLocalBounds());
    // At width 1200 this is 48 + 552 + 24 + 10 = 634. The first row is at y = 352, and rows are 24
    // px apart.
    const auto columnX = 48 + (page->getWidth() - 96) / 2 + 24 + 10;
    const auto firstRowY = 24 + 260 + 24 + 32 + 12;
    // A similar track that is not in the library maps to 0, so its row is not a link.
    EXPECT_EQ (page->similarSongAt ({ columnX, firstRowY }), 0);
    EXPECT_EQ (page->similarSongAt ({ columnX, firstRowY + 24 }), known);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at ((float) columnX, (float) firstRowY + 24);
    // A synthetic mouse-up on the second row, at the same point as the check above, should open
    // that song's info page.
    page->mouseUp ({ source, at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, page.get(), page.get(), juce::Time::getCurrentTime(), at,
                     juce::Time::getCurrentTime(), 1, false });
    ASSERT_FALSE (navigator.routes.empty());
    EXPECT_EQ (navigator.routes.back(), Route (PageId::songInfo, {}, {}, known));
}
} // namespace
} // namespace zelvo
