// A command-line helper for scan_vs_mpd.py (not a Google Benchmark program):
// makes the generated library, times one scan, and changes files between scans.
//
//   zelvo_scan_timer generate SEEDS LIBRARY COUNT   copy SEEDS/seed.* into LIBRARY with distinct tags
//   zelvo_scan_timer scan DATABASE LIBRARY           one scan; prints one JSON line
//   zelvo_scan_timer modify LIBRARY PERCENT          rewrite the title of that share of the files

#include "library/Database.h"
#include "library/Statement.h"
#include "metadata/FileWalk.h"
#include "metadata/LibraryScanner.h"
#include "metadata/Tags.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using namespace zelvo;

// Song i goes to album i / 10 and artist album / 4, so each artist holds 40 songs. For example,
// song 57 is album 5 and artist 1, stored in "Artist 0001/Album 2" but tagged "Album 5".
constexpr int songsPerAlbum = 10;
constexpr int albumsPerArtist = 4;

// main returns this 2 as the exit code whenever the arguments match none of the three commands.
int usage()
{
    std::fprintf (stderr, "usage: zelvo_scan_timer generate SEEDS LIBRARY COUNT | scan DATABASE LIBRARY | "
                          "modify LIBRARY PERCENT\n");
    return 2;
}

// Two of five files MP3, one each FLAC, Ogg Vorbis and AAC in MP4; every
// twentieth album has a cover.jpg, every hundredth song an embedded picture.
int generate (const juce::File& seeds, const juce::File& library, int count)
{
    const char* const formats[] = { ".mp3", ".mp3", ".flac", ".ogg", ".m4a" };
    const auto cover = seeds.getChildFile ("cover.jpg");
    juce::MemoryBlock pictureBytes;
    cover.loadFileAsData (pictureBytes);
    // The cover is read once and the same picture is embedded into every chosen song.
    const EmbeddedPicture picture { pictureBytes, "image/jpeg" };

    for (int i = 0; i < count; ++i)
    {
        const int album = i / songsPerAlbum;
        const int artist = album / albumsPerArtist;
        const juce::String extension (formats[i % 5]);
        // The artist number is padded to four digits so the folders sort in numeric order. Album
        // folders restart at 1..4 inside each artist, while the album tag carries the library-wide
        // number.
        const auto folder = library.getChildFile ("Artist " + juce::String (artist).paddedLeft ('0', 4))
                                .getChildFile ("Album " + juce::String (album % albumsPerArtist + 1));
        folder.createDirectory();
        // A cover is copied once per album, on its first track, and only for albums 0, 20, 40 and
        // so on.
        if (album % 20 == 0 && i % songsPerAlbum == 0)
            cover.copyFileTo (folder.getChildFile ("cover.jpg"));

        const int track = i % songsPerAlbum + 1;
        const auto file = folder.getChildFile (juce::String (track).paddedLeft ('0', 2) + " Song " + juce::String (i) + extension);
        // A failed copy or tag write ends the run with exit code 1. The files written so far are
        // left in place.
        if (! seeds.getChildFile ("seed" + extension).copyFileTo (file))
            return 1;

        SongTags tags;
        tags.title = "Song " + juce::String (i);
        tags.artist = "Artist " + juce::String (artist);
        tags.albumArtist = tags.artist;
        tags.album = "Album " + juce::String (album);
        tags.genre = i % 3 == 0 ? "Jazz" : "Rock";
        // Years run from 1960 to 2019 and repeat every 60 albums.
        tags.year = 1960 + album % 60;
        tags.trackNo = track;
        tags.discNo = 1;
        if (! writeTags (file, tags))
            return 1;
        // Picks songs 50, 150, 250 and so on: one song in a hundred.
        if (i % 100 == 50)
            writeEmbeddedPicture (file, picture);
    }
    return 0;
}

// Collects every supported audio file under the library, then retitles every step-th one in walk
// order.
int modify (const juce::File& library, int percent)
{
    std::vector<juce::File> files;
    WalkProblems problems;
    walkFiles (library, [&] (const WalkedFile& file, const FolderFiles&)
               {
                   const juce::File f (juce::String::fromUTF8 (file.path.c_str()));
                   if (isSupportedAudioFile (f))
                       files.push_back (f);
                   return true;
               },
               problems);

    // Worked values: percent 10 gives step 10; percent 30 gives step 3 (about 33%); percent 0 or
    // below gives step 100; percent above 100 gives step 1, which is every file.
    const int step = juce::jmax (1, 100 / juce::jmax (1, percent));
    int changed = 0;
    for (size_t i = 0; i < files.size(); i += (size_t) step)
    {
        SongTags tags;
        // A file whose tags cannot be read is skipped. changed counts only successful writes, so
        // the printed number can be below the files visited.
        if (readTags (files[i], tags))
        {
            // The suffix is appended again on each run, so every modify run changes the title the
            // next scan reads.
            tags.title << " (edited)";
            changed += writeTags (files[i], tags) ? 1 : 0;
        }
    }
    std::printf ("{\"modified\": %d}\n", changed);
    return 0;
}

int scan (const juce::File& databaseFile, const juce::File& library)
{
    {
        // The connection lives only in this block, so it is gone before the scanner and the user
        // thread open their own.
        Database db (databaseFile);
        if (! db.isOpen())
            return 1;
        // SQLite's OR IGNORE skips the row instead of failing when it conflicts with an existing
        // one.
        Statement (db, "INSERT OR IGNORE INTO folders (path) VALUES (?)").bind (1, library.getFullPathName()).run();
    }

    LibraryScanner scanner (databaseFile);
    bool finished = false;
    int reports = 0;
    // Reports can arrive more than once per scan. The wait below ends only at the first report
    // whose finished flag is set.
    scanner.onFinished = [&] (const ScanReport& report)
    {
        ++reports;
        finished = finished || report.finished;
    };

    // What the user meets meanwhile: a favourite marked every 20 ms through a
    // connection of its own, as the interface does, timed from start to stored.
    std::atomic<bool> scanning { true };
    double longestFavouriteMs = 0.0;
    int favourites = 0;
    // 1 - is_favourite flips the lowest-id song between 0 and 1. While the songs table is empty,
    // the subquery yields NULL, nothing is updated, and the attempt is still counted and timed.
    std::thread user ([&]
    {
        Database own (databaseFile);
        while (scanning.load())
        {
            const auto before = juce::Time::getMillisecondCounterHiRes();
            Statement (own, "UPDATE songs SET is_favourite = 1 - is_favourite WHERE id = (SELECT MIN(id) FROM songs)").run();
            longestFavouriteMs = std::max (longestFavouriteMs, juce::Time::getMillisecondCounterHiRes() - before);
            ++favourites;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    });

    const auto start = juce::Time::getMillisecondCounterHiRes();
    scanner.requestScan();
    // Pumps the message loop in 1 ms slices, so messages posted during the scan are handled while
    // waiting.
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    scanning.store (false);
    // The join must come before the print. longestFavouriteMs and favourites are plain variables
    // written by the user thread, and the join makes those writes visible here.
    user.join();

    const auto p = scanner.progress();
    std::printf ("{\"seconds\": %.4f, \"found\": %d, \"added\": %d, \"updated\": %d, \"removed\": %d, \"reports\": %d, "
                 "\"longest_write_lock_ms\": %.1f, \"favourites\": %d, \"longest_favourite_wait_ms\": %.1f}\n",
                 seconds, p.found, p.added, p.updated, p.removed, reports, p.longestWriteLockMs, favourites,
                 longestFavouriteMs);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // Drops the program name. Each command needs its exact argument count.
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() == 4 && args[0] == "generate")
        return generate (juce::File (args[1]), juce::File (args[2]), args[3].getIntValue());
    if (args.size() == 3 && args[0] == "scan")
        return scan (juce::File (args[1]), juce::File (args[2]));
    if (args.size() == 3 && args[0] == "modify")
        return modify (juce::File (args[1]), args[2].getIntValue());
    return usage();
}
