/*
 * Tests the library browsing pages (home, songs, artists and album) against a player built by the
 * window fixture. Each test writes song rows straight into the database through addRow, calls
 * start, then builds a page over the player and the recording navigator and calls refresh or show
 * before reading its cards, table or text. Rows written after start reach a page only once the
 * library is reloaded and its change messages are delivered. Clicks are checked through the
 * player's queue or through the routes the navigator recorded.
 */
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "core/SettingsKeys.h"
#include "decode/AudioReaderFactory.h"
#include "library/Library.h"
#include "library/Statement.h"
#include "metadata/DsdHeader.h"
#include "metadata/OneOfEachType.h"
#include "ui/AlbumPage.h"
#include "ui/ArtistsPage.h"
#include "ui/HomePage.h"
#include "ui/SongDetails.h"
#include "ui/SongsPage.h"

namespace zelvo
{
namespace
{
class BrowsePagesTest : public test::PlayerWindowTest
{
protected:
    // Writes the row straight into the test database and returns its song id; rows written this
    // way before start are seen by the pages.
    juce::int64 addRow (const test::SongRow& row) { return test::insertSong (*db, row); }

    // Keeps every route a page asks for, so a test can check where a click navigates by reading
    // routes.
    test::RecordingNavigator navigator;
};

TEST_F (BrowsePagesTest, HomeShowsEachPlayedSongOnceAndHidesEmptyRows)
{
    // The songs are added at 10 and 20, so b is the newer one; b has no artist set.
    const auto a = addRow (test::SongRow ("/m/a.flac").withTitle ("Again").withArtist ("X").withAddedAt (10));
    const auto b = addRow (test::SongRow ("/m/b.flac").withTitle ("Before").withAddedAt (20));
    start();
    HomePage home (*player, navigator);
    home.setSize (1200, 800);
    home.refresh();

    // With no plays yet, only the first section has cards; the other two sections, the second
    // label and the add-folder button stay hidden.
    EXPECT_EQ (home.section (0).cards().size(), 2u);
    EXPECT_FALSE (home.section (1).isVisible());
    EXPECT_FALSE (home.sectionLabel (1).isVisible());
    EXPECT_FALSE (home.section (2).isVisible());
    EXPECT_FALSE (home.addFolderButton().isVisible());
    // Newest first; a song without an artist says so.
    EXPECT_EQ (home.section (0).cards()[0].title, "Before");
    EXPECT_EQ (home.section (0).cards()[0].subtitle, "Unknown artist");

    // Five plays of one song, then one of the other, each at its own time.
    for (int i = 0; i < 6; ++i)
    {
        Statement play (*db, "INSERT INTO play_history (song_id, played_at) VALUES (?, ?)");
        play.bind (1, i < 5 ? a : b).bind (2, (juce::int64) (1000 + i)).run();
    }
    player->library().recordPlay (a); // counts the plays in memory too
    home.refresh();

    // The played section shows each song once, although the history holds six rows for only two
    // songs.
    ASSERT_TRUE (home.section (1).isVisible());
    const auto& played = home.section (1).cards();
    ASSERT_EQ (played.size(), 2u);
    EXPECT_EQ (played[0].title, "Again"); // the recordPlay just now
    EXPECT_EQ (played[1].title, "Before");
    // The third section is led by a, the song with five of the six plays.
    EXPECT_EQ (home.section (2).cards()[0].title, "Again");

    // The second row sits below the first: label, grid, then the next label.
    const auto firstGrid = home.section (0).getBounds();
    // The label keeps a 28 px margin on each side of the grid's width, starts 16 px down and is 40
    // px high.
    EXPECT_EQ (home.sectionLabel (0).getBounds(), juce::Rectangle<int> (28, 16, firstGrid.getWidth() - 56, 40));
    // The next label starts at 16 plus the first grid's height plus 52; a grid 200 px high puts it
    // at 268.
    EXPECT_EQ (home.sectionLabel (1).getY(), 16 + firstGrid.getHeight() + 52);

    // A card plays its row from itself.
    played[1].onClick();
    // Clicking the second card queues the whole row in its order and starts at that card, index 1.
    EXPECT_EQ (player->queue().items(), (std::vector<juce::int64> { a, b }));
    EXPECT_EQ (player->queue().currentIndex(), 1);
}

TEST_F (BrowsePagesTest, AnEmptyLibraryWithoutFoldersOffersToAddOne)
{
    start();
    HomePage home (*player, navigator);
    home.setSize (1000, 700);
    home.refresh();
    ASSERT_TRUE (home.addFolderButton().isVisible());
    // The button's y comes from the page height: (700 - 40) / 2 + 40 = 370.
    EXPECT_EQ (home.addFolderButton().getY(), (700 - 40) / 2 + 40);
    home.addFolderButton().triggerClick();
    // Pending messages are delivered before the routes are read, so navigation sent through the
    // message loop is counted.
    test::deliverPendingMessages();
    ASSERT_FALSE (navigator.routes.empty());
    EXPECT_EQ (navigator.routes.back().page, PageId::settings);

    // With a folder (still being scanned, say) the page only welcomes.
    player->library().addFolder (music().getFullPathName());
    home.refresh();
    EXPECT_FALSE (home.addFolderButton().isVisible());
}

TEST_F (BrowsePagesTest, SongsKeepTheirOrderInTheSettingsAndCountInTheHeader)
{
    addRow (test::SongRow ("/m/a.flac").withTitle ("Alpha").withYear (2001));
    addRow (test::SongRow ("/m/b.flac").withTitle ("Beta").withYear (1999));
    start();
    // The sort is kept as a string in the settings and read by the page on refresh; under this
    // value Beta (1999) comes before Alpha (2001).
    player->settings().set (settingKeys::songsSort, "17");
    {
        SongsPage page (*player, navigator);
        page.setSize (1200, 700);
        page.refresh();
        EXPECT_EQ (page.table().sort(), 17);
        EXPECT_EQ (page.table().songs()[0].title, "Beta");

        // The x, in the page's coordinates, of the title column's centre: the table's x, plus the
        // list box's x inside it, plus the column's centre in the row layout.
        const auto x = page.table().getX() + page.table().listBox().getX() + page.table().rowLayout()[SongTableLayout::title].getCentreX();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // The point is taken back into the table's own coordinates, 10 px from its top.
        const juce::Point<float> at ((float) (x - page.table().getX()), 10.0f);
        // A left-button mouse-up on the title column changes the sort, which puts Alpha first and
        // writes "0" back to the settings.
        page.table().mouseUp ({ source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0, 0, 0, 0, 0, &page.table(), &page.table(),
                                juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false });
        EXPECT_EQ (page.table().songs()[0].title, "Alpha");
        EXPECT_EQ (player->settings().get (settingKeys::songsSort), "0");

        // Play and Shuffle and Play take every row.
        page.playButton().triggerClick();
        // Messages are delivered so the play request has reached the queue before its size is
        // read.
        test::deliverPendingMessages();
        EXPECT_EQ (player->queue().size(), 2);
    }

    // Only the library's change makes the next refresh read the songs again.
    SongsPage page (*player, navigator);
    page.refresh();
    EXPECT_EQ (page.table().sort(), 0);
    addRow (test::SongRow ("/m/c.flac").withTitle ("Gamma"));
    // The page still holds 2 songs, because a row written straight to the database is not read on
    // refresh.
    page.refresh();
    EXPECT_EQ (page.table().songs().size(), 2u);
    // Reloading the library and delivering its change message is what makes the next refresh read
    // all 3 rows.
    player->library().reload();
    test::deliverPendingMessages();
    page.refresh();
    EXPECT_EQ (page.table().songs().size(), 3u);
}

// A folder of every type the library takes, scanned, is a page of songs
// with their titles, artists, real lengths and formats.
TEST_F (BrowsePagesTest, EveryTypeOfAScannedFolderIsASongWithItsTagsLengthAndFormat)
{
    // Each file is written 3.5 seconds long, and the folder is registered before start so the
    // scanner picks it up.
    const auto files = test::writeOneOfEachType (music().getChildFile ("every type"), 3.5);
    test::insertFolder (*db, music().getFullPathName());
    start();
    // Waits up to 60 seconds until every file is in the library and the scanner has stopped.
    ASSERT_TRUE (test::waitUntil ([&] { return player->library().allSongs().size() == files.size() && ! player->scanner().isScanning(); },
                                  60000));

    SongsPage page (*player, navigator);
    page.setSize (1200, 700);
    page.refresh();
    const auto& rows = page.table().songs();
    ASSERT_EQ (rows.size(), files.size());
    // The list box model must report the same row count as the table.
    ASSERT_EQ (page.table().listBox().getModel()->getNumRows(), (int) files.size());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
    for (const auto& f : files)
    {
        SCOPED_TRACE (f.file.getFileName());
        // Rows are matched by full path, so the check does not depend on the table's order.
        const auto row = std::find_if (rows.begin(), rows.end(), [&f] (const Song& s) { return s.path == f.file.getFullPathName(); });
        ASSERT_NE (row, rows.end());
        EXPECT_EQ (row->title, f.title);
        EXPECT_EQ (row->artist, f.artist);

        // The length the file really plays for, to the page's second.
        const auto reader = createAudioReader (formats, f.file);
        ASSERT_NE (reader, nullptr);
        // The length in seconds, from the decoder's sample count and sample rate.
        const double played = (double) reader->lengthInSamples / reader->sampleRate;
        EXPECT_NEAR (row->duration, played, 0.05);
        // 3.5 seconds shows as 0:03, so part seconds are dropped rather than rounded up.
        EXPECT_EQ (Library::formatDuration (row->duration), "0:03");

        // The song's format line: its type, its rate (a DSD song's own), and its channels.
        juce::String format;
        for (const auto& detail : songDetails (*row))
            if (detail.label == "Format")
                format = detail.value;
        const auto type = f.file.getFileExtension().substring (1).toUpperCase();
        // A DSD rate shows as DSD64; any other rate is the decoder's rate in kHz to one decimal,
        // so 44100 gives 44.1 kHz.
        const auto rate = DsdHeader::isDsdRate (row->sampleRate) ? juce::String ("DSD64")
                                                                 : juce::String (reader->sampleRate / 1000.0, 1) + " kHz";
        EXPECT_TRUE (format.startsWith (type + separator + rate)) << format;
        // One channel reads mono, and any other count reads stereo.
        EXPECT_TRUE (format.endsWith (reader->numChannels == 1 ? "mono" : "stereo")) << format;
    }
}

TEST_F (BrowsePagesTest, ArtistCardsCountSongsMarkFavouritesAndOpenTheArtist)
{
    start();
    {
        // An empty library gives no cards.
        ArtistsPage empty (*player, navigator);
        empty.refresh();
        EXPECT_TRUE (empty.cards().grid().cards().empty());
    }

    addRow (test::SongRow ("/m/a.flac").withTitle ("A").withArtist ("Nina Simone"));
    addRow (test::SongRow ("/m/b.flac").withTitle ("B").withArtist ("Nina Simone"));
    addRow (test::SongRow ("/m/c.flac").withTitle ("C").withArtist ("Sun Ra"));
    // These rows were written after start, so the library must reload before the page can see
    // them.
    player->library().reload();
    player->library().setFavouriteArtist ("Sun Ra", true);

    ArtistsPage page (*player, navigator);
    page.refresh();
    const auto& cards = page.cards().grid().cards();
    // Two artists give two cards, and the artist with two songs comes first.
    ASSERT_EQ (cards.size(), 2u);
    EXPECT_EQ (cards[0].subtitle, "2 songs");
    // The favourite artist's song count is followed, after a wider gap, by an extra mark.
    EXPECT_EQ (cards[1].subtitle, juce::String::fromUTF8 ("1 song  \xe2\x99\xa5"));
    EXPECT_TRUE (cards[0].round);

    // Clicking the favourite's card records exactly one route, to that artist's page.
    cards[1].onClick();
    ASSERT_EQ (navigator.routes.size(), 1u);
    EXPECT_EQ (navigator.routes[0], Route (PageId::artist, "Sun Ra"));
}

TEST_F (BrowsePagesTest, AnAlbumWithoutAYearShowsNoYearAndNoLeadingSeparator)
{
    // Demo has no year and 61 + 59 = 120 seconds, shown as 2:00; Live has songs from 1999 and 2003
    // and 60 seconds in all.
    addRow (test::SongRow ("/m/1.flac").withTitle ("One").withArtist ("Band").withAlbum ("Demo").withDuration (61));
    addRow (test::SongRow ("/m/2.flac").withTitle ("Two").withArtist ("Band").withAlbum ("Demo").withDuration (59));
    addRow (test::SongRow ("/m/3.flac").withTitle ("Three").withArtist ("Band").withAlbum ("Live").withYear (1999).withDuration (30));
    addRow (test::SongRow ("/m/4.flac").withTitle ("Four").withArtist ("Band").withAlbum ("Live").withYear (2003).withDuration (30));
    start();

    AlbumPage page (*player, navigator);
    page.setSize (1000, 700);
    // The route carries the album name and its artist.
    page.show ({ PageId::album, "Demo", "Band" });
    EXPECT_EQ (page.facts(), juce::String::fromUTF8 ("2 songs  \xc2\xb7  2:00"));
    // On this 1000 × 700 page the cover is a 180 px square at 48, 20.
    EXPECT_EQ (page.coverBounds(), juce::Rectangle<int> (48, 20, 180, 180));

    // The newest year of the album's songs.
    page.show ({ PageId::album, "Live", "Band" });
    EXPECT_EQ (page.facts(), juce::String::fromUTF8 ("2003  \xc2\xb7  2 songs  \xc2\xb7  1:00"));
}
} // namespace
} // namespace zelvo
