/*
 * Checks the library against a seeded database. Each test writes rows through seed() and add(),
 * then calls open() to load the Library, and checks what it reads, searches, groups and writes
 * back. Rows seeded before open() are loaded at once. Rows changed later are seen only through
 * reloadSong, applyChanges or reload. changes->delivered() is read as the number of change
 * messages since the previous read, so a bare call discards the count before the next step. scalar
 * reads one number straight from the database to confirm what was stored.
 */
#include "LibraryFixture.h"

#include "metadata/Tags.h"

namespace zelvo::test
{
namespace
{
using LibraryLoad = LibraryFixture;

// One song carries every column plus an analysis row. A second has an analysis with a NULL tempo
// and a found online cover. A third has an online cover marked removed. The test checks that each
// value survives the load, and how the cover and analysis state is derived.
TEST_F (LibraryLoad, ReadsEveryColumnAndTheAnalysisAndCoverState)
{
    // The folder row exists only so the full song can be placed in a library folder with inFolder.
    const auto folder = insertFolder (seed(), musicPath (""));
    SongRow row (musicPath ("a.flac"));
    row.withTitle ("Song").withArtist ("Artist").withAlbumArtist ("Album Artist").withAlbum ("Album")
       .withGenre ("Genre").withYear (2001).withTrack (2, 7).withDuration (187.5).withAddedAt (1000).inFolder (folder);
    row.composer = "Composer";
    row.sampleRate = 44100;
    row.bitrate = 900;
    row.channels = 2;
    // This value is larger than a 32-bit integer can hold, so it only comes back intact if the
    // size is read as 64 bits.
    row.fileSize = 123456789012;
    row.fileMtime = 1700000000123;
    row.lastPlayed = 1700000000999;
    row.isFavourite = true;
    row.playCount = 4;
    row.skipCount = 2;
    const auto full = add (row);
    // An F# root with a minor scale must come back as the key text "F#m", while the major C below
    // reads as just "C".
    insertAnalysis (seed(), full, 128.25, "F#", "minor");

    // Analysed without a tempo, and a cover found online for a song without art.
    const auto online = add (SongRow (musicPath ("b.mp3")));
    seed().exec ("INSERT INTO song_analysis (song_id, bpm, key_root, key_scale, analysed_mtime, version) VALUES ("
                 + juce::String (online) + ", NULL, 'C', 'major', 0, 1)");
    seed().exec ("INSERT INTO online_covers (song_id, status, checked_at) VALUES (" + juce::String (online) + ", 'found', 1)");

    // A removed online cover is no cover.
    const auto removed = add (SongRow (musicPath ("c.mp3")));
    seed().exec ("INSERT INTO online_covers (song_id, status, checked_at) VALUES (" + juce::String (removed) + ", 'removed', 1)");

    auto& lib = open();
    ASSERT_EQ (lib.allSongs().size(), 3u);
    // allSongs keeps the order the rows were inserted in, which is also id order here.
    EXPECT_EQ (Library::idsOf (lib.allSongs()), (std::vector<juce::int64> { full, online, removed }));

    const auto s = lib.songById (full);
    ASSERT_TRUE (s.has_value());
    EXPECT_EQ (s->path, musicPath ("a.flac"));
    EXPECT_EQ (s->title, "Song");
    EXPECT_EQ (s->artist, "Artist");
    EXPECT_EQ (s->albumArtist, "Album Artist");
    EXPECT_EQ (s->album, "Album");
    EXPECT_EQ (s->genre, "Genre");
    EXPECT_EQ (s->composer, "Composer");
    EXPECT_EQ (s->year, 2001);
    EXPECT_EQ (s->discNo, 2);
    EXPECT_EQ (s->trackNo, 7);
    EXPECT_DOUBLE_EQ (s->duration, 187.5);
    EXPECT_EQ (s->sampleRate, 44100);
    EXPECT_EQ (s->bitrate, 900);
    EXPECT_EQ (s->channels, 2);
    EXPECT_EQ (s->fileSize, 123456789012);
    EXPECT_EQ (s->fileMtime, 1700000000123);
    EXPECT_EQ (s->addedAt, 1000);
    EXPECT_EQ (s->lastPlayed, 1700000000999);
    // No embedded art and no online_covers row, so neither artwork flag is set.
    EXPECT_FALSE (s->hasArtwork);
    EXPECT_FALSE (s->hasOnlineCover);
    EXPECT_TRUE (s->isFavourite);
    EXPECT_EQ (s->playCount, 4);
    EXPECT_EQ (s->skipCount, 2);
    EXPECT_DOUBLE_EQ (s->bpm, 128.25);
    EXPECT_EQ (Library::keyText (*s), "F#m");

    // A found online cover alone makes hasArtwork true, and a NULL bpm reads as 0.0.
    const auto o = lib.songById (online);
    ASSERT_TRUE (o.has_value());
    EXPECT_TRUE (o->hasOnlineCover);
    EXPECT_TRUE (o->hasArtwork);
    EXPECT_EQ (o->bpm, 0.0);
    EXPECT_EQ (Library::keyText (*o), "C");

    // A 'removed' status counts as no cover at all, so the artwork flag stays false.
    EXPECT_FALSE (lib.songById (removed)->hasArtwork);
    // An id with no row gives an empty optional rather than a default song.
    EXPECT_FALSE (lib.songById (9999).has_value());
}

// reloadSong replaces a known row in place or appends a new row at the end, each with one change
// message. It does nothing, and sends nothing, when the row is gone from the database. Only a full
// reload drops that row.
TEST_F (LibraryLoad, ReloadSongReplacesAppendsOrLeavesAlone)
{
    const auto first = add (SongRow (musicPath ("1.mp3")).withTitle ("Before"));
    add (SongRow (musicPath ("2.mp3")).withTitle ("Other"));
    auto& lib = open();

    seed().exec ("UPDATE songs SET title = 'After' WHERE id = " + juce::String (first));
    // The first song is re-read under its new title, and its position stays ahead of "Other".
    lib.reloadSong (first);
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_EQ (titlesOf (lib.allSongs()), (std::vector<juce::String> { "After", "Other" }));
    // The search sees the new text and no longer the old one.
    EXPECT_EQ (titlesOf (lib.search ("after", 10)), std::vector<juce::String> { "After" });
    EXPECT_TRUE (lib.search ("before", 10).empty());

    // Added behind the library's back, this row is appended by reloadSong at the end of allSongs
    // and enters the search text.
    const auto added = add (SongRow (musicPath ("3.mp3")).withTitle ("New"));
    lib.reloadSong (added);
    EXPECT_EQ (changes->delivered(), 1);
    ASSERT_TRUE (lib.songById (added).has_value());
    EXPECT_EQ (lib.allSongs().back().id, added);
    EXPECT_EQ (titlesOf (lib.search ("new", 10)), std::vector<juce::String> { "New" });

    // The deleted row keeps its cached copy: the count stays at 3 and no message goes out.
    seed().exec ("DELETE FROM songs WHERE id = " + juce::String (first));
    lib.reloadSong (first);
    EXPECT_EQ (changes->delivered(), 0);
    EXPECT_EQ (lib.allSongs().size(), 3u);
    EXPECT_TRUE (lib.songById (first).has_value());

    // A full reload reads the table afresh, so the deleted song disappears, with one message for
    // the whole reload.
    lib.reload();
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_FALSE (lib.songById (first).has_value());
    EXPECT_EQ (lib.allSongs().size(), 2u);
}

// applyChanges takes a list of ids to re-read and a list of ids to drop, and sends a single
// message for both. There are 4 seeded songs; gone is dropped and 700 fresh ones are read, giving
// 703. Unknown ids in either list are ignored. The untouched row keeps its old title because it is
// not named.
TEST_F (LibraryLoad, AppliedChangesTakeOverOnlyTheNamedRowsInOneMessage)
{
    const auto kept = add (SongRow (musicPath ("1.mp3")).withTitle ("Kept"));
    const auto rewritten = add (SongRow (musicPath ("2.mp3")).withTitle ("Old title"));
    const auto gone = add (SongRow (musicPath ("3.mp3")).withTitle ("Gone"));
    const auto untouched = add (SongRow (musicPath ("4.mp3")).withTitle ("Untouched"));
    auto& lib = open();

    // Another connection changes rows; only those it names are taken over, so
    // an unnamed change stays unseen until it is named or reloaded.
    seed().exec ("UPDATE songs SET title = 'New title' WHERE id = " + juce::String (rewritten));
    seed().exec ("UPDATE songs SET title = 'Changed unseen' WHERE id = " + juce::String (untouched));
    seed().exec ("DELETE FROM songs WHERE id = " + juce::String (gone));
    std::vector<juce::int64> written { rewritten };
    for (int i = 0; i < 700; ++i) // more than one query's worth of ids
        written.push_back (add (SongRow (musicPath ("new/" + juce::String (i) + ".mp3")).withTitle ("Fresh " + juce::String (i))));
    // This id is named as written but has no row, so it must not appear as a song.
    written.push_back (987654); // a row another commit removed again

    // 123456 was never in the library, so dropping it changes nothing.
    lib.applyChanges (written, { gone, 123456 });
    EXPECT_EQ (changes->delivered(), 1);

    ASSERT_EQ (lib.allSongs().size(), 703u);
    // Library order: the known songs keep their places, new ones follow.
    EXPECT_EQ (lib.allSongs()[0].title, "Kept");
    EXPECT_EQ (lib.allSongs()[1].title, "New title");
    EXPECT_EQ (lib.allSongs()[2].title, "Untouched");
    EXPECT_FALSE (lib.contains (gone));
    EXPECT_FALSE (lib.contains (987654));
    EXPECT_TRUE (lib.contains (kept));
    // written[0] is rewritten, so written[700] is the 700th fresh song, "Fresh 699".
    EXPECT_EQ (lib.songById (written[700])->title, "Fresh 699");
    EXPECT_EQ (titlesOf (lib.search ("fresh 699", 10)), std::vector<juce::String> { "Fresh 699" });
    EXPECT_TRUE (lib.search ("gone", 10).empty());

    // A copy handed out before stays what it was, whatever the library does next.
    const auto copy = lib.songById (kept);
    seed().exec ("UPDATE songs SET title = 'Renamed' WHERE id = " + juce::String (kept));
    lib.applyChanges ({ kept }, { rewritten });
    EXPECT_EQ (copy->title, "Kept");
    EXPECT_EQ (lib.songById (kept)->title, "Renamed");
    // 703 songs minus rewritten, which the second call drops, leaves 702.
    EXPECT_EQ (lib.allSongs().size(), 702u);

    lib.applyChanges ({}, {});
    EXPECT_EQ (changes->delivered(), 1); // the one before; nothing to apply sends nothing
}

// A directory at the database path makes opening fail. Every query then answers empty,
// createPlaylist returns 0, clearExcluded returns false, and the writes pass without effect or
// error.
TEST_F (LibraryLoad, UnopenableDatabaseGivesAnEmptyLibraryThatChangesNothing)
{
    temp.file ("data/library.db").createDirectory(); // a folder where the file should be
    auto& lib = open();

    EXPECT_FALSE (lib.database().isOpen());
    EXPECT_TRUE (lib.allSongs().empty());
    lib.setFavourite (1, true);
    lib.recordPlay (1);
    lib.removeSongs ({ 1 });
    EXPECT_EQ (lib.createPlaylist ("x"), 0);
    EXPECT_TRUE (lib.playlists().empty());
    EXPECT_TRUE (lib.folders().isEmpty());
    EXPECT_EQ (lib.excludedCount(), 0);
    EXPECT_FALSE (lib.clearExcluded());
}

//==============================================================================
class LibrarySearch : public LibraryFixture
{
protected:
    // There are five songs. Two are by The Beatles, and "Yesterday" carries an A minor analysis,
    // so its key text is "Am". "Helpless" has a long album artist. The last song has non-ASCII
    // letters in both title and artist, for case folding.
    void SetUp() override
    {
        add (SongRow (musicPath ("1.mp3")).withTitle ("Help!").withArtist ("The Beatles").withAlbum ("Help!").withGenre ("Rock"));
        const auto yesterday = add (SongRow (musicPath ("2.mp3")).withTitle ("Yesterday").withArtist ("The Beatles"));
        insertAnalysis (seed(), yesterday, 97.0, "A", "minor");
        add (SongRow (musicPath ("3.mp3")).withTitle ("Helpless").withArtist ("Neil Young").withAlbumArtist ("Crosby, Stills, Nash & Young"));
        add (SongRow (musicPath ("4.mp3")).withTitle ("Help Me Rhonda").withArtist ("The Beach Boys"));
        add (SongRow (musicPath ("5.mp3")).withTitle (juce::CharPointer_UTF8 ("J\xc3\xb3ga")).withArtist (juce::CharPointer_UTF8 ("BJ\xc3\x96RK")));
        open();
    }
};

// A query splits into words and double-quoted phrases, and each must occur as a substring of the
// song's text, without regard to case. That text covers title, artist, album artist, album, genre
// and key text. Results are capped by the limit, in library order. "help" matches "Helpless"
// because matching is by substring. "stills,nash" fails because the comma binds it into one word,
// which the text does not contain. Empty, blank or empty-quote queries give nothing rather than
// every song.
TEST_F (LibrarySearch, EveryWordMustOccurInTheSongsText)
{
    struct Case { const char* query; int limit; std::vector<juce::String> titles; };
    const Case cases[] = {
        { "beatles help", 10, { "Help!" } },
        { "help", 10, { "Help!", "Helpless", "Help Me Rhonda" } },
        { "help", 1, { "Help!" } },                               // first match in library order
        { "help", 0, {} },
        { "HELP rock", 10, { "Help!" } },                         // genre, any case
        { "nash young", 10, { "Helpless" } },                     // album artist
        { "am", 10, { "Yesterday" } },                            // key text
        { "\"help me\"", 10, { "Help Me Rhonda" } },              // phrase
        { "\"the beatles\" yesterday", 10, { "Yesterday" } },
        { "  \"me rhonda\" \t beach\n", 10, { "Help Me Rhonda" } },
        { "beatles \"help", 10, { "Help!" } },                    // unclosed quote
        { "stills,nash", 10, {} },                                // the text has "Stills, Nash"
        { "help zzz", 10, {} },
        { "bj\xc3\xb6rk", 10, { juce::CharPointer_UTF8 ("J\xc3\xb3ga") } },     // case folds beyond ASCII
        { "J\xc3\x93GA", 10, { juce::CharPointer_UTF8 ("J\xc3\xb3ga") } },
        { "   ", 10, {} },
        { "\"\" \t", 10, {} },
        { "", 10, {} },
    };

    // Queries are decoded as UTF-8 because some cases carry multibyte letters in raw bytes.
    for (const auto& c : cases)
        EXPECT_EQ (titlesOf (library->search (juce::String::fromUTF8 (c.query), c.limit)), c.titles) << "query [" << c.query << "]";
}

//==============================================================================
using LibraryGroups = LibraryFixture;

// Artists are grouped without regard to case. The group takes the spelling of its first song in
// library order ("ABBA"). It counts 3 songs with a total duration of 100 + 50 + 1 = 151. Its cover
// is abba2, since abba1 has no artwork. An empty artist is shown as "Unknown artist". "Zed 9"
// sorts before "Zed 10", so numbers in names compare by value. An artist with no artwork gets
// cover id 0.
TEST_F (LibraryGroups, ArtistsGroupWithoutRegardToCaseAndNameUnknowns)
{
    const auto abba1 = add (SongRow (musicPath ("1.mp3")).withArtist ("ABBA").withDuration (100));
    const auto abba2 = add (SongRow (musicPath ("2.mp3")).withArtist ("Abba").withDuration (50).withArtwork (2));
    const auto nobody = add (SongRow (musicPath ("3.mp3")).withArtist ("").withDuration (10).withArtwork (1));
    add (SongRow (musicPath ("4.mp3")).withArtist ("abba").withDuration (1).withArtwork (1));
    add (SongRow (musicPath ("5.mp3")).withArtist ("Zed 10"));
    add (SongRow (musicPath ("6.mp3")).withArtist ("Zed 9"));
    auto& lib = open();
    // The favourite mark is set with yet another spelling and still applies to the whole group,
    // with one message.
    lib.setFavouriteArtist ("aBBa", true);
    EXPECT_EQ (changes->delivered(), 1);

    const auto artists = lib.artists();
    ASSERT_EQ (artists.size(), 4u);
    EXPECT_EQ (artists[0].name, "ABBA");
    EXPECT_EQ (artists[0].songCount, 3);
    EXPECT_DOUBLE_EQ (artists[0].totalDuration, 151.0);
    EXPECT_EQ (artists[0].coverSongId, abba2);
    EXPECT_TRUE (artists[0].isFavourite);
    EXPECT_EQ (artists[1].name, "Unknown artist");
    EXPECT_EQ (artists[1].coverSongId, nobody);
    EXPECT_FALSE (artists[1].isFavourite);
    EXPECT_EQ (artists[2].name, "Zed 9");
    EXPECT_EQ (artists[2].coverSongId, 0);
    EXPECT_EQ (artists[3].name, "Zed 10");

    // Listing by name is exact: only the songs spelled that way.
    EXPECT_EQ (Library::idsOf (lib.songsByArtist ("ABBA")), std::vector<juce::int64> { abba1 });
    EXPECT_EQ (Library::idsOf (lib.songsByArtist ("Unknown artist")), std::vector<juce::int64> { nobody });

    EXPECT_TRUE (lib.isFavouriteArtist ("abba"));
    // Clearing the mark under a different spelling removes the stored row, so the table is left
    // empty.
    lib.setFavouriteArtist ("ABBA", false);
    EXPECT_FALSE (lib.isFavouriteArtist ("Abba"));
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM favourite_artists"), 0);
}

// The favourite artist is stored in the database, so a reload keeps it. The accented spelling does
// not match the plain one, which shows that the comparison folds case only.
TEST_F (LibraryGroups, FavouriteArtistsSurviveAReload)
{
    auto& lib = open();
    lib.setFavouriteArtist (juce::CharPointer_UTF8 ("Björk"), true);
    lib.reload();
    EXPECT_TRUE (lib.isFavouriteArtist (juce::CharPointer_UTF8 ("Björk")));
    EXPECT_FALSE (lib.isFavouriteArtist ("Bjork"));
}

// Albums are keyed by title and by album artist, falling back to the artist, without regard to
// case. a, b, d and e form one "Gold" by ABBA. c goes under "Various", not "X". A song with no
// album gets no entry. The group's year is b's 1999, not a's 1992, and its cover is b, its only
// song with artwork.
TEST_F (LibraryGroups, AlbumsByTitleAndArtistWithoutRegardToCase)
{
    const auto a = add (SongRow (musicPath ("1.mp3")).withAlbum ("Gold").withArtist ("ABBA").withYear (1992).withTrack (1, 2));
    const auto b = add (SongRow (musicPath ("2.mp3")).withAlbum ("gold").withArtist ("abba").withYear (1999).withArtwork (1).withTrack (1, 1));
    const auto c = add (SongRow (musicPath ("3.mp3")).withAlbum ("Gold").withArtist ("X").withAlbumArtist ("Various").withTrack (1, 9));
    const auto d = add (SongRow (musicPath ("4.mp3")).withAlbum ("Gold").withArtist ("ABBA").withTrack (1, 1));
    const auto e = add (SongRow (musicPath ("5.mp3")).withAlbum ("Gold").withArtist ("ABBA").withTrack (0, 5));
    add (SongRow (musicPath ("6.mp3")).withAlbum ("").withArtist ("ABBA"));
    add (SongRow (musicPath ("7.mp3")).withAlbum ("Arrival").withArtist ("ABBA"));
    auto& lib = open();

    const auto albums = lib.albums();
    ASSERT_EQ (albums.size(), 3u); // no entry for the song without an album
    EXPECT_EQ (albums[0].album, "Arrival");
    const auto gold = std::find_if (albums.begin(), albums.end(), [] (auto& x) { return x.album == "Gold" && x.artist == "ABBA"; });
    const auto various = std::find_if (albums.begin(), albums.end(), [] (auto& x) { return x.album == "Gold" && x.artist == "Various"; });
    ASSERT_NE (gold, albums.end());
    ASSERT_NE (various, albums.end());
    EXPECT_EQ (gold->album, "Gold");
    EXPECT_EQ (gold->songCount, 4);
    EXPECT_EQ (gold->year, 1999);
    EXPECT_EQ (gold->coverSongId, b);
    EXPECT_EQ (various->songCount, 1);
    EXPECT_EQ (various->coverSongId, 0);

    // Exact spelling; by disc, then track; equal keys keep library order.
    EXPECT_EQ (Library::idsOf (lib.songsOfAlbum ("Gold", "ABBA")), (std::vector<juce::int64> { e, d, a }));
    EXPECT_EQ (Library::idsOf (lib.songsOfAlbum ("Gold", "Various")), std::vector<juce::int64> { c });
    // c's album artist takes precedence, so nothing is filed under its artist "X".
    EXPECT_TRUE (lib.songsOfAlbum ("Gold", "X").empty());
}

//==============================================================================
using LibraryWrites = LibraryFixture;

// removeSongs drops the named songs and their playlist entries and ignores unknown ids. It records
// in excluded_songs the path of each removed song that came from a library folder. The song
// outside any folder is removed without an exclusion, so the count is 1.
TEST_F (LibraryWrites, RemovingSongsExcludesOnlyThoseFromLibraryFolders)
{
    const auto folder = insertFolder (seed(), musicPath (""));
    const auto fromFolder = add (SongRow (musicPath ("in.mp3")).inFolder (folder));
    const auto onItsOwn = add (SongRow ("/elsewhere/own.mp3"));
    const auto kept = add (SongRow (musicPath ("kept.mp3")).inFolder (folder));
    const auto playlist = [&]
    {
        seed().exec ("INSERT INTO playlists (name, created_at) VALUES ('p', 1)");
        return seed().lastInsertRowId();
    }();
    seed().exec ("INSERT INTO playlist_songs (playlist_id, song_id, position) VALUES (" + juce::String (playlist) + ", "
                 + juce::String (fromFolder) + ", 0)");
    auto& lib = open();

    lib.removeSongs ({ fromFolder, onItsOwn, 424242 });
    EXPECT_GE (changes->delivered(), 1);
    EXPECT_EQ (Library::idsOf (lib.allSongs()), std::vector<juce::int64> { kept });
    EXPECT_EQ (lib.excludedCount(), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM excluded_songs WHERE path = '" + musicPath ("in.mp3") + "'"), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM playlist_songs"), 0);

    // clearExcluded reports true when it has emptied the exclusions.
    EXPECT_TRUE (lib.clearExcluded());
    EXPECT_EQ (lib.excludedCount(), 0);
}

// addFolder ignores an exact duplicate, treats paths differing only in case as different folders,
// and sends no message. folders() sorts without regard to case: "/MUSIC/B" lands between a and b,
// with the upper-case spelling first in the tie.
TEST_F (LibraryWrites, FoldersAreListedSortedAndRemovingOneTakesItsSongs)
{
    auto& lib = open();
    lib.addFolder ("/music/b");
    lib.addFolder ("/music/a");
    lib.addFolder ("/music/b"); // the same folder
    lib.addFolder ("/MUSIC/B"); // another one: paths compare exactly
    EXPECT_EQ (changes->delivered(), 0);
    EXPECT_EQ (lib.folders(), juce::StringArray ({ "/music/a", "/MUSIC/B", "/music/b" }));

    const auto b = scalar ("SELECT id FROM folders WHERE path = '/music/b'");
    add (SongRow ("/music/b/1.mp3").inFolder (b));
    const auto other = add (SongRow ("/music/a/1.mp3").inFolder (scalar ("SELECT id FROM folders WHERE path = '/music/a'")));
    lib.reload();
    // The reload's message is read off here so the next check counts only removeFolder's.
    changes->delivered();

    // Removing a folder takes its songs out of the library without excluding them, with one
    // message.
    lib.removeFolder ("/music/b");
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_EQ (lib.folders(), juce::StringArray ({ "/music/a", "/MUSIC/B" }));
    EXPECT_EQ (Library::idsOf (lib.allSongs()), std::vector<juce::int64> { other });
    EXPECT_EQ (lib.excludedCount(), 0);
}

// Covers favourites, play and skip counts, the play history and the three list views. addedAt is
// set out of insertion order so that recentlyAdded has to sort by it.
TEST_F (LibraryWrites, FavouritesAndPlayStatistics)
{
    const auto a = add (SongRow (musicPath ("a.mp3")).withTitle ("a").withAddedAt (10));
    const auto b = add (SongRow (musicPath ("b.mp3")).withTitle ("b").withAddedAt (30).withPlayCount (2));
    const auto c = add (SongRow (musicPath ("c.mp3")).withTitle ("c").withAddedAt (20).withPlayCount (2));
    auto& lib = open();

    lib.setFavourite (c, true);
    lib.setFavourite (a, true);
    EXPECT_GE (changes->delivered(), 1);
    // An id without a row is still announced, with one message, even though nothing is marked.
    lib.setFavourite (777, true); // unknown, still announced
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_EQ (Library::idsOf (lib.favourites()), (std::vector<juce::int64> { a, c }));
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM songs WHERE is_favourite = 1"), 2);
    lib.setFavourite (a, false);
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_EQ (Library::idsOf (lib.favourites()), std::vector<juce::int64> { c });

    const auto before = juce::Time::currentTimeMillis();
    // Plays and skips update the cached song and the database and write play_history rows, but
    // send no change message.
    lib.recordPlay (a);
    lib.recordPlay (c);
    lib.recordPlay (a);
    lib.recordSkip (b);
    EXPECT_EQ (changes->delivered(), 0);
    EXPECT_EQ (lib.songById (a)->playCount, 2);
    EXPECT_GE (lib.songById (a)->lastPlayed, before);
    EXPECT_EQ (lib.songById (b)->skipCount, 1);
    EXPECT_EQ (scalar ("SELECT play_count FROM songs WHERE id = " + juce::String (a)), 2);
    EXPECT_EQ (scalar ("SELECT skip_count FROM songs WHERE id = " + juce::String (b)), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM play_history"), 3);

    // Newest plays first; history times are equal within a millisecond, so
    // pin them to see the order.
    seed().exec ("UPDATE play_history SET played_at = id");
    // Newest plays come first and a song repeats once for each play, so a, c, a; the limit keeps
    // the first entries.
    EXPECT_EQ (Library::idsOf (lib.recentlyPlayed (10)), (std::vector<juce::int64> { a, c, a }));
    EXPECT_EQ (Library::idsOf (lib.recentlyPlayed (2)), (std::vector<juce::int64> { a, c }));

    // b and c were played twice before; a twice now, c three times.
    EXPECT_EQ (Library::idsOf (lib.mostPlayed (10)), (std::vector<juce::int64> { c, a, b }));
    EXPECT_EQ (Library::idsOf (lib.mostPlayed (1)), std::vector<juce::int64> { c });
    // recentlyAdded sorts by addedAt, newest first: b at 30, c at 20, a at 10. A limit of 0 gives
    // nothing.
    EXPECT_EQ (Library::idsOf (lib.recentlyAdded (2)), (std::vector<juce::int64> { b, c }));
    EXPECT_EQ (Library::idsOf (lib.recentlyAdded (99)), (std::vector<juce::int64> { b, c, a }));
    EXPECT_TRUE (lib.recentlyAdded (0).empty());

    // Removing c also removes its history, leaving a's two plays.
    lib.removeSongs ({ c });
    EXPECT_EQ (Library::idsOf (lib.recentlyPlayed (10)), (std::vector<juce::int64> { a, a }));
}

// Another connection holding the write lock longer than the busy time-out
// (the scanner on a slow drive, another program) must not cost the user a
// favourite, a play or a playlist edit: they are kept and stored in order.
TEST_F (LibraryWrites, WritesThatMeetABusyDatabaseAreStoredLaterInOrder)
{
    const auto song = add (SongRow (musicPath ("a.mp3")));
    const auto other = add (SongRow (musicPath ("b.mp3")));
    // A 20 ms busy time-out makes each write fail quickly while seed() holds the write lock with
    // BEGIN IMMEDIATE. Each failed write is kept and stored in its original order after the
    // COMMIT.
    auto& lib = open();
    const auto playlist = lib.createPlaylist ("Mix");
    lib.database().setBusyTimeout (20);

    ASSERT_TRUE (seed().exec ("BEGIN IMMEDIATE"));
    lib.setFavourite (song, true);
    lib.recordPlay (song);
    lib.addToPlaylist (playlist, { song });
    lib.addToPlaylist (playlist, { other });
    // After both additions the playlist holds song, then other; moving entry 1 to 0 puts other
    // first.
    lib.movePlaylistEntry (playlist, 1, 0);
    lib.setFavourite (song, false); // the last word on the mark
    lib.setFavourite (other, true);
    // The cached song reflects the mark at once, even though the write is still waiting.
    EXPECT_TRUE (lib.songById (other)->isFavourite); // shown at once
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM play_history"), 0);
    ASSERT_TRUE (seed().exec ("COMMIT"));

    // The favourite on other is the last write queued, so once it is stored every earlier write is
    // stored too, as they go in order.
    ASSERT_TRUE (waitUntil ([&] { return scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (other)) == 1; }));

    // Favourite set, then cleared: the later write wins, so song ends at 0.
    EXPECT_EQ (scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (song)), 0);
    EXPECT_EQ (scalar ("SELECT is_favourite FROM songs WHERE id = " + juce::String (other)), 1);
    EXPECT_EQ (scalar ("SELECT play_count FROM songs WHERE id = " + juce::String (song)), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM play_history"), 1);
    EXPECT_EQ (Library::idsOf (lib.playlistSongs (playlist)), (std::vector<juce::int64> { other, song }));
    EXPECT_GE (changes->delivered(), 1); // the pages hear that the stored state changed
}

// Each case pairs a stored has_artwork value with whether the file now has a picture. A stored 0
// or 1 simply follows the file. A stored 2 is kept when the file has no picture and becomes 1 when
// it has one.
TEST_F (LibraryWrites, TagAndCoverUpdatesKeepTheArtworkStateRight)
{
    struct Case { int stored; bool filePicture; int expected; };
    const Case cases[] = {
        { 0, false, 0 }, { 0, true, 1 }, { 1, false, 0 }, { 1, true, 1 }, { 2, false, 2 }, { 2, true, 1 },
    };

    std::vector<juce::int64> ids;
    for (const auto& c : cases)
        ids.push_back (add (SongRow (musicPath (juce::String (ids.size()) + ".mp3")).withArtwork (c.stored)));
    auto& lib = open();

    for (size_t i = 0; i < ids.size(); ++i)
    {
        SongTags tags;
        tags.title = "T" + juce::String (i);
        tags.artist = "Ar";
        tags.albumArtist = "AA";
        tags.album = "Al";
        tags.genre = "G";
        tags.composer = "C";
        tags.year = 1990;
        tags.trackNo = 4;
        tags.discNo = 2;
        tags.hasPicture = cases[i].filePicture;
        // updateTags writes every tag field, the artwork state and the new file mtime, with one
        // message per call.
        lib.updateTags (ids[i], tags, tags.hasPicture, 5555);
        EXPECT_EQ (changes->delivered(), 1);

        EXPECT_EQ (scalar ("SELECT has_artwork FROM songs WHERE id = " + juce::String (ids[i])), cases[i].expected) << i;
        const auto s = lib.songById (ids[i]);
        EXPECT_EQ (s->hasArtwork, cases[i].expected != 0);
        EXPECT_EQ (s->title, tags.title);
        EXPECT_EQ (s->artist, "Ar");
        EXPECT_EQ (s->albumArtist, "AA");
        EXPECT_EQ (s->album, "Al");
        EXPECT_EQ (s->genre, "G");
        EXPECT_EQ (s->composer, "C");
        EXPECT_EQ (s->year, 1990);
        EXPECT_EQ (s->trackNo, 4);
        EXPECT_EQ (s->discNo, 2);
        EXPECT_EQ (s->fileMtime, 5555);
    }
    // The search text was rebuilt from the new tags, so "t3 ar al" finds only the song titled T3.
    EXPECT_EQ (lib.search ("t3 ar al", 10).size(), 1u);

    // setEmbeddedArtwork sets the artwork flag and the mtime for a song that had none.
    lib.setEmbeddedArtwork (ids[0], 6666);
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_TRUE (lib.songById (ids[0])->hasArtwork);
    EXPECT_EQ (lib.songById (ids[0])->fileMtime, 6666);

    // ids[2] now has artwork state 0, so only the found online cover, picked up by reloadSong,
    // makes hasArtwork true.
    seed().exec ("INSERT INTO online_covers (song_id, status, checked_at) VALUES (" + juce::String (ids[2]) + ", 'found', 1)");
    lib.reloadSong (ids[2]);
    EXPECT_TRUE (lib.songById (ids[2])->hasArtwork);
    changes->delivered();

    // Marking the online cover removed stores the 'removed' status and clears both flags, since
    // there is no embedded art to fall back on.
    lib.markOnlineCoverRemoved (ids[2]);
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_FALSE (lib.songById (ids[2])->hasOnlineCover);
    EXPECT_FALSE (lib.songById (ids[2])->hasArtwork);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM online_covers WHERE status = 'removed'"), 1);
}
} // namespace
} // namespace zelvo::test
