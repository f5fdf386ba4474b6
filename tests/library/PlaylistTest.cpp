/*
 * Exercises the library's playlists through the shared fixture: creating, listing, renaming and
 * deleting them, reordering and removing entries, and writing and reading M3U files. SetUp puts
 * three song rows in place and only then opens the library, so every test starts with the ids one,
 * two and three already loaded. Tests read a playlist's order through content(), which turns
 * playlistSongs into song ids, and check changes->delivered() right after writes. Songs a test
 * adds after the library is open are followed by library->reload() before any playlist uses them.
 */
#include "LibraryFixture.h"

namespace zelvo::test
{
namespace
{
class Playlists : public LibraryFixture
{
protected:
    // The durations feed the export test: 187.9 and 59.2 are written as 187 and 59, while three
    // has none and is written with 0. Two has artwork but no artist, so export names it "Unknown
    // artist".
    void SetUp() override
    {
        one = add (SongRow (musicPath ("one.mp3")).withTitle ("One").withArtist ("A").withDuration (187.9));
        two = add (SongRow (musicPath ("sub/two.flac")).withTitle ("Two").withArtwork (2).withDuration (59.2));
        three = add (SongRow (musicPath ("three.ogg")).withTitle ("Three").withArtist ("C"));
        open();
    }

    // Ids in playlist order, duplicates included; every check of playlist content goes through
    // this.
    std::vector<juce::int64> content (juce::int64 playlist) { return Library::idsOf (library->playlistSongs (playlist)); }

    juce::int64 one = 0, two = 0, three = 0;
};

// Listing sorts names without regard to case: Apple, mango, zebra, and after the rename aardvark
// comes before Apple. songCount counts duplicates, so zebra's three, three, two gives 3. In zebra,
// three comes first and gives the cover through its chosen online cover, ahead of two and its own
// artwork; an empty playlist gives 0.
TEST_F (Playlists, AreListedByNameWithCountsDuplicatesAndCovers)
{
    const auto zebra = library->createPlaylist ("zebra");
    const auto apple = library->createPlaylist ("Apple");
    const auto mango = library->createPlaylist ("mango");
    // Only at least one is required for the three creations, while the rename and the delete below
    // must each give exactly 1.
    EXPECT_GE (changes->delivered(), 1);

    library->addToPlaylist (zebra, { three, three, two });
    library->addToPlaylist (apple, { one, three });
    // A cover found online counts as a cover too.
    seed().exec ("INSERT INTO online_covers (song_id, status, checked_at) VALUES (" + juce::String (three) + ", 'chosen', 1)");

    const auto lists = library->playlists();
    ASSERT_EQ (lists.size(), 3u);
    EXPECT_EQ (lists[0].id, apple);
    EXPECT_EQ (lists[0].name, "Apple");
    EXPECT_EQ (lists[0].songCount, 2);
    EXPECT_EQ (lists[0].coverSongId, three);
    EXPECT_EQ (lists[1].id, mango);
    EXPECT_EQ (lists[1].songCount, 0);
    EXPECT_EQ (lists[1].coverSongId, 0);
    EXPECT_EQ (lists[2].id, zebra);
    EXPECT_EQ (lists[2].songCount, 3);
    EXPECT_EQ (lists[2].coverSongId, three);
    EXPECT_EQ (content (zebra), (std::vector<juce::int64> { three, three, two }));

    library->renamePlaylist (zebra, "aardvark");
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_EQ (library->playlists()[0].name, "aardvark");

    library->deletePlaylist (zebra);
    EXPECT_EQ (changes->delivered(), 1);
    EXPECT_EQ (library->playlists().size(), 2u);
    // Deleting a playlist also takes its entries out of playlist_songs.
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM playlist_songs WHERE playlist_id = " + juce::String (zebra)), 0);
}

TEST_F (Playlists, MovesAndRemovalsClampOrIgnoreIndexesOutOfRange)
{
    // A value of -99 in from or remove means that step is skipped for the case.
    struct Case { const char* what; int from; int to; int remove; std::vector<int> expected; };
    // Entries start as one, two, three (written 0, 1, 2).
    const Case cases[] = {
        { "first to 10 goes last", 0, 10, -99, { 1, 2, 0 } },
        { "first to -3 stays first", 0, -3, -99, { 0, 1, 2 } },
        { "last to the front", 2, 0, -99, { 2, 0, 1 } },
        { "middle to the end", 1, 2, -99, { 0, 2, 1 } },
        { "from 3 is ignored", 3, 0, -99, { 0, 1, 2 } },
        { "from -1 is ignored", -1, 0, -99, { 0, 1, 2 } },
        { "remove index 1", -99, 0, 1, { 0, 2 } },
        { "remove index 3 is ignored", -99, 0, 3, { 0, 1, 2 } },
        { "remove index -1 is ignored", -99, 0, -1, { 0, 1, 2 } },
    };

    const std::vector<juce::int64> songs { one, two, three };
    for (const auto& c : cases)
    {
        // Each case gets its own playlist, named after the case, so no case sees another's moves.
        const auto id = library->createPlaylist (c.what);
        library->setPlaylistSongs (id, songs);

        // A target past the end is clamped to the last place, so 0 to 10 gives two, three, one,
        // and a negative target to the first; a source outside 0 to 2 leaves the list as it was.
        if (c.from != -99)
            library->movePlaylistEntry (id, c.from, c.to);
        if (c.remove != -99)
            library->removeFromPlaylist (id, c.remove);

        std::vector<juce::int64> expected;
        // expected holds indexes into songs, turned into ids here.
        for (auto i : c.expected)
            expected.push_back (songs[(size_t) i]);
        EXPECT_EQ (content (id), expected) << c.what;

        // Positions are always rewritten as 0, 1, 2, ...
        EXPECT_EQ (scalar ("SELECT MAX(position) + 1 - COUNT(*) FROM playlist_songs WHERE playlist_id = " + juce::String (id)), 0) << c.what;
    }
}

// Removing a song from the library removes every entry of it, so both of one's entries go and the
// count drops from 4 to 2.
TEST_F (Playlists, SongsLeavingTheLibraryLeaveEveryPlaylist)
{
    const auto p = library->createPlaylist ("p");
    library->addToPlaylist (p, { one, two, one, three });
    library->removeSongs ({ one });

    EXPECT_EQ (content (p), (std::vector<juce::int64> { two, three }));
    EXPECT_EQ (library->playlists()[0].songCount, 2);
}

// The rewrite happens whole or not at all: when it fails part way the old entries stay.
TEST_F (Playlists, AFailedWriteKeepsThePreviousContent)
{
    const auto p = library->createPlaylist ("p");
    library->setPlaylistSongs (p, { one, two });
    changes->delivered();

    // An id no song row has breaks the foreign key halfway through the rewrite.
    library->setPlaylistSongs (p, { three, 99999 });
    EXPECT_EQ (content (p), (std::vector<juce::int64> { one, two }));

    // Without a transaction left open, the next write goes through.
    library->setPlaylistSongs (p, { three });
    EXPECT_EQ (content (p), std::vector<juce::int64> { three });
}

//==============================================================================
TEST_F (Playlists, ExportWritesExtendedM3UWithTruncatedDurations)
{
    const auto p = library->createPlaylist ("p");
    library->addToPlaylist (p, { one, two });
    const auto file = temp.file ("out/list.m3u8");
    file.getParentDirectory().createDirectory();
    // The file is first filled with longer text, so the comparison also shows that export replaces
    // the whole file rather than writing over its start.
    file.replaceWithText ("old content that is longer than the new one .................................................................................");

    ASSERT_TRUE (library->exportM3U (p, file));
    const auto expected = "#EXTM3U\n#EXTINF:187,A - One\n" + musicPath ("one.mp3") + "\n"
                        + "#EXTINF:59,Unknown artist - Two\n" + musicPath ("sub/two.flac") + "\n";
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    EXPECT_EQ (bytes.toString(), expected);
    // 0xef would be the first byte of a UTF-8 byte-order mark.
    EXPECT_NE (static_cast<const unsigned char*> (bytes.getData())[0], 0xef); // no byte-order mark
}

TEST_F (Playlists, ExportKeepsEveryEntryOnOneLine)
{
    // CR and LF in tags each become one space, so "Two\r\nlines" is written as "Two  lines" with
    // two spaces.
    const auto odd = add (SongRow (musicPath ("odd.mp3")).withTitle ("Line\nbreak").withArtist ("Two\r\nlines"));
    // A path holding a line break cannot be written on one line, so this song is left out of the
    // file altogether.
    const auto broken = add (SongRow (musicPath ("new\nline.mp3")));
    // Reloaded because these rows are added after SetUp opened the library.
    library->reload();
    const auto p = library->createPlaylist ("p");
    library->addToPlaylist (p, { odd, broken, three });
    const auto file = temp.file ("odd.m3u");

    ASSERT_TRUE (library->exportM3U (p, file));
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    // Empty strings are dropped so the comparison does not depend on a trailing line end.
    lines.removeEmptyStrings();
    EXPECT_EQ (std::vector<juce::String> (lines.begin(), lines.end()),
               (std::vector<juce::String> { "#EXTM3U",
                                            "#EXTINF:0,Two  lines - Line break", musicPath ("odd.mp3"),
                                            "#EXTINF:0,C - Three", musicPath ("three.ogg") }));

    // And what was written reads back as the songs that could be written.
    EXPECT_EQ (content (library->importM3U (file)), (std::vector<juce::int64> { odd, three }));
}

TEST_F (Playlists, ExportToAPlaceThatCannotBeWrittenFails)
{
    const auto p = library->createPlaylist ("p");
    library->addToPlaylist (p, { one });
    // The parent folders do not exist and export does not make them.
    EXPECT_FALSE (library->exportM3U (p, temp.file ("missing/folder/list.m3u")));

    // Never in place of a folder, even an empty one.
    const auto folder = temp.file ("a-folder");
    folder.createDirectory();
    EXPECT_FALSE (library->exportM3U (p, folder));
    // The folder is still a folder after the refused export.
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (Playlists, ImportResolvesRelativePathsAndMatchesCaseExactly)
{
    // The playlist sits in music/lists/, beside music/sub/ and above nothing else.
    const auto file = temp.file ("music/lists/Road Trip.m3u");
    file.getParentDirectory().createDirectory();
    // The text starts with a UTF-8 byte-order mark, mixes CRLF, LF and a lone CR, and has no line
    // end after the last entry. The #EXTINF and "#" lines and the blank line are skipped, the
    // padded absolute path is trimmed, and "../ONE.mp3" and "../missing.mp3" match no song, which
    // leaves two, three, one.
    const juce::String text = juce::String::fromUTF8 ("\xef\xbb\xbf#EXTM3U\r\n")
        + "#EXTINF:12,Whatever - Ignored\r\n"
        + "../sub/two.flac\r\n"
        + "\r\n"
        + "   " + musicPath ("three.ogg") + "   \r\n"
        + "../ONE.mp3\n"                  // differs in case only: no match
        + "../missing.mp3\r"
        + "# ../one.mp3\n"
        + "./../one.mp3";
    // No byte-order mark is added and a null line ending writes the text as given, so the mixed
    // line ends reach the file unchanged.
    file.replaceWithText (text, false, false, nullptr);

    const auto p = library->importM3U (file);
    ASSERT_NE (p, 0);
    EXPECT_GE (changes->delivered(), 1);
    EXPECT_EQ (content (p), (std::vector<juce::int64> { two, three, one }));
    // The playlist takes its name from the file's name without the extension.
    EXPECT_EQ (library->playlists()[0].name, "Road Trip");
}

TEST_F (Playlists, ImportOfAnUnreadableFileGivesAnEmptyPlaylist)
{
    const auto p = library->createPlaylist ("x");
    EXPECT_NE (p, 0);
    // A file that does not exist still gives a new, empty playlist named after the file.
    const auto imported = library->importM3U (temp.file ("nothing here.m3u8"));
    ASSERT_NE (imported, 0);
    EXPECT_TRUE (content (imported).empty());
    const auto lists = library->playlists();
    ASSERT_EQ (lists.size(), 2u);
    // "nothing here" sorts before "x".
    EXPECT_EQ (lists[0].name, "nothing here");
}

// Duplicates and order survive the round trip, and the import makes a second playlist rather than
// filling the first.
TEST_F (Playlists, ExportThenImportGivesTheSameSongs)
{
    const auto p = library->createPlaylist ("Mix");
    library->addToPlaylist (p, { three, one, three, two });
    const auto file = temp.file ("music/Mix copy.m3u");
    file.getParentDirectory().createDirectory();

    ASSERT_TRUE (library->exportM3U (p, file));
    const auto back = library->importM3U (file);
    EXPECT_EQ (content (back), (std::vector<juce::int64> { three, one, three, two }));
    EXPECT_EQ (library->playlists().size(), 2u);
}
} // namespace
} // namespace zelvo::test
