/*
 * Checks how SongsTable stores songs against the fixture's seeded database. storeScanned (for a
 * file in a library folder) and addOnItsOwn (for a loose file) each return a row id, and storing
 * the same path again hands back that id instead of making a new row. load reads a row back as a
 * song. scalar runs raw SQL to check row counts and columns the class doesn't expose. Folders are
 * inserted before the table is built, and their ids are passed to each scan.
 */
#include "LibraryFixture.h"

#include "library/SongsTable.h"

namespace zelvo::test
{
namespace
{
using SongsTableTest = LibraryFixture;

// Size is fixed at 1000, so only path, mtime and artwork differ between calls. Artwork defaults to
// none, which is how the rescan below sees hasArtwork turn false.
SongsTable::FileFacts facts (const juce::String& path, juce::int64 mtime, ArtworkSource artwork = ArtworkSource::none)
{
    SongsTable::FileFacts f;
    f.path = path;
    f.fileSize = 1000;
    f.fileMtime = mtime;
    f.artwork = artwork;
    return f;
}

// Everything but the title is fixed. A rescan under a new title therefore changes only the title,
// and year, track and duration must come back the same.
TagFields tagsTitled (const juce::String& title)
{
    TagFields t;
    t.title = title;
    t.artist = "Artist";
    t.year = 1999;
    t.trackNo = 3;
    t.duration = 12.5;
    return t;
}

TEST_F (SongsTableTest, ARescannedFileKeepsItsRowAndWhatTheUserGaveIt)
{
    const auto folder = insertFolder (seed(), musicPath (""));
    SongsTable table (seed());

    const auto id = table.storeScanned (facts (musicPath ("a.mp3"), 100, ArtworkSource::folderImage), folder, tagsTitled ("First"));
    ASSERT_GT (id, 0);
    table.setFavourite (id, true);
    ASSERT_TRUE (table.recordPlay (id, 5000));
    // Read straight from the row so it can be compared after the rescan, which must not reset it.
    const auto addedAt = scalar ("SELECT added_at FROM songs WHERE id = " + juce::String (id));

    // The same path is the same file, and the same row.
    EXPECT_EQ (table.storeScanned (facts (musicPath ("a.mp3"), 200), folder, tagsTitled ("Second")), id);

    // The rescan replaced the tags and file facts (title, mtime, artwork). The user's favourite,
    // play count, last play and added-at time survived, and play_history still holds the single
    // play.
    const auto song = table.load (id);
    ASSERT_TRUE (song.has_value());
    EXPECT_EQ (song->title, "Second");
    EXPECT_EQ (song->year, 1999);
    EXPECT_DOUBLE_EQ (song->duration, 12.5);
    EXPECT_EQ (song->fileMtime, 200);
    EXPECT_FALSE (song->hasArtwork);
    EXPECT_TRUE (song->isFavourite);
    EXPECT_EQ (song->playCount, 1);
    EXPECT_EQ (song->lastPlayed, 5000);
    EXPECT_EQ (song->addedAt, addedAt);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM play_history"), 1);
}

TEST_F (SongsTableTest, TheGainsAFileAsksForFollowItsRescans)
{
    const auto folder = insertFolder (seed(), musicPath (""));
    SongsTable table (seed());

    auto tags = tagsTitled ("Tagged");
    // One member is left nullopt, so loading must keep an absent value apart from a present one.
    tags.gain = { -6.5, 0.98, std::nullopt, 1.01 };
    const auto id = table.storeScanned (facts (musicPath ("g.flac"), 100), folder, tags);
    ASSERT_GT (id, 0);
    EXPECT_EQ (table.load (id)->gain, tags.gain);

    // Tags taken out of the file are gone from the song too.
    EXPECT_EQ (table.storeScanned (facts (musicPath ("g.flac"), 200), folder, tagsTitled ("Tagged")), id);
    // The second tags carry a default GainTags, and the stored gain follows it rather than keeping
    // the earlier values.
    EXPECT_EQ (table.load (id)->gain, GainTags {});
}

TEST_F (SongsTableTest, AFileAddedOnItsOwnTwiceIsOneSong)
{
    SongsTable table (seed());
    // No folder id is given; the check below sees folder_id stored as NULL.
    const auto first = table.addOnItsOwn (facts (musicPath ("loose.flac"), 1), tagsTitled ("Loose"));
    ASSERT_GT (first, 0);
    // As when the scanner wrote the row a moment earlier through its own connection.
    EXPECT_EQ (table.addOnItsOwn (facts (musicPath ("loose.flac"), 2), tagsTitled ("Again")), first);
    EXPECT_EQ (table.load (first)->title, "Loose");
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM songs"), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM songs WHERE folder_id IS NULL"), 1);
    // idOfPath returns the row id for a stored path and 0 when no row has it.
    EXPECT_EQ (table.idOfPath (musicPath ("loose.flac")), first);
    EXPECT_EQ (table.idOfPath (musicPath ("other.flac")), 0);
    EXPECT_EQ (table.idOfPath (musicPath ("LOOSE.flac")), 0); // another file, by the file system's rule
}

TEST_F (SongsTableTest, RemovalExcludesOnlySongsFromLibraryFolders)
{
    const auto folder = insertFolder (seed(), musicPath (""));
    SongsTable table (seed());
    const auto scanned = table.storeScanned (facts (musicPath ("in.mp3"), 1), folder, tagsTitled ("In"));
    // The ../ takes this file out of the music folder, so it is a loose song with no folder.
    const auto loose = table.addOnItsOwn (facts (musicPath ("../out.mp3"), 1), tagsTitled ("Out"));
    const auto plain = table.storeScanned (facts (musicPath ("plain.mp3"), 1), folder, tagsTitled ("Plain"));

    // Both rows go, yet only one exclusion is recorded: the song scanned from a library folder,
    // not the loose one.
    EXPECT_TRUE (table.removeAndExclude ({ scanned, loose }));
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM songs"), 1);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM excluded_songs"), 1);

    EXPECT_TRUE (table.remove (plain)); // the scanner's removal of a vanished file remembers nothing
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM excluded_songs"), 1);
    // Loading a list of ids yields nothing once every row is gone.
    EXPECT_TRUE (table.load ({ scanned, loose, plain }).empty());
}
} // namespace
} // namespace zelvo::test
