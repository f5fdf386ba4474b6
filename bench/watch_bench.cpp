// Follows a generated library with the folder watcher (a plain program, not a
// Google Benchmark one: each figure is one long measurement). Prints one JSON
// line with:
//   extra_rss_mb       resident memory that watching every folder costs
//   idle_cpu_ms        CPU time of the whole process over ten quiet seconds
//   new_file_ms        from a new file's last write to its song in the library
//   move_settle_ms     from moving a folder of 1,000 files to all of them at their new paths
//   move_kept_ids      how many of those 1,000 songs kept their ids
//
//   zelvo_watch_bench WORKFOLDER [FILES [FOLDERS]]    defaults: 100000 files in 10000 folders

#include "library/Database.h"
#include "library/Library.h"
#include "library/Statement.h"
#include "metadata/FolderWatcher.h"
#include "metadata/LibraryScanner.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <map>

namespace
{
using namespace zelvo;
using Clock = std::chrono::steady_clock;

double rssMb()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith ("VmRSS:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() / 1024.0;
    return 0.0;
}

double cpuMs()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0
           + usage.ru_stime.tv_usec / 1000.0;
}

/** A tiny WAV file whose samples are its number, so that every file differs. */
void writeSong (const juce::File& file, int number)
{
    constexpr int frames = 200;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + frames * 2);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (8000);
    out.writeInt (16000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (frames * 2);
    for (int i = 0; i < frames; ++i)
        out.writeShort ((short) ((number * 7919 + i * 31) & 0x7fff));
    file.replaceWithData (out.getData(), out.getDataSize());
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! condition())
    {
        if (Clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: zelvo_watch_bench WORKFOLDER [FILES [FOLDERS]]\n");
        return 2;
    }
    const juce::File work (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const int files = argc > 2 ? std::atoi (argv[2]) : 100000;
    const int folders = std::max (1, argc > 3 ? std::atoi (argv[3]) : 10000);
    const auto music = work.getChildFile ("music");
    const auto database = work.getChildFile ("library.db");

    work.deleteRecursively();
    for (int i = 0; i < files; ++i)
    {
        const auto folder = music.getChildFile ("Artist " + juce::String (i % folders / 10))
                                .getChildFile ("Album " + juce::String (i % folders));
        folder.createDirectory();
        writeSong (folder.getChildFile (juce::String (i) + ".wav"), i);
    }
    // The folder that moves later: 1,000 songs of its own.
    const auto moving = music.getChildFile ("Moving");
    moving.createDirectory();
    for (int i = 0; i < 1000; ++i)
        writeSong (moving.getChildFile (juce::String (i) + ".wav"), files + i);

    Library library (database);
    library.addFolder (music.getFullPathName());
    LibraryScanner scanner (database);
    bool scanned = false;
    scanner.onFinished = [&] (const ScanReport& report)
    {
        library.applyChanges (report.written, report.removed);
        scanned = scanned || report.finished;
    };
    const auto scanStart = Clock::now();
    scanner.requestScan();
    if (! pumpUntil ([&] { return scanned; }, 3600 * 1000))
        return 1;
    const auto scanMs = msSince (scanStart);

    // Watching everything.
    const auto rssBefore = rssMb();
    FolderWatcher watcher ([&] (std::vector<ScanTarget> targets) { scanner.requestFolderScan (std::move (targets)); });
    const auto watchStart = Clock::now();
    watcher.watch ({ music.getFullPathName() });
    pumpUntil ([&] { return watcher.isReady(); }, 600 * 1000);
    const auto watchSetUpMs = msSince (watchStart);
    const auto extraRss = rssMb() - rssBefore;

    // Ten quiet seconds: the process as a whole, message loop included.
    const auto cpuBefore = cpuMs();
    juce::Thread::sleep (10000);
    const auto idleCpu = cpuMs() - cpuBefore;

    // A new file, from its last write to its song in the library.
    const auto fresh = music.getChildFile ("Artist 0/Album 0/fresh.wav");
    writeSong (fresh, -1);
    const auto written = Clock::now();
    pumpUntil ([&] { return std::any_of (library.allSongs().rbegin(), library.allSongs().rend(),
                                         [&] (const Song& s) { return s.path == fresh.getFullPathName(); }); },
               60000);
    const auto newFileMs = msSince (written);

    // A folder of 1,000 files moved.
    std::map<juce::String, juce::int64> idsBefore;
    for (const auto& song : library.allSongs())
        if (song.path.startsWith (moving.getFullPathName() + "/"))
            idsBefore[song.path.fromLastOccurrenceOf ("/", false, false)] = song.id;
    const auto moved = music.getChildFile ("Artist 0/Moved here");
    const auto moveStart = Clock::now();
    moving.moveFileTo (moved);
    int kept = 0;
    pumpUntil ([&]
    {
        int atNewPath = 0;
        kept = 0;
        for (const auto& song : library.allSongs())
        {
            if (! song.path.startsWith (moved.getFullPathName() + "/"))
                continue;
            ++atNewPath;
            const auto before = idsBefore.find (song.path.fromLastOccurrenceOf ("/", false, false));
            kept += before != idsBefore.end() && before->second == song.id ? 1 : 0;
        }
        return atNewPath >= 1000 && ! scanner.isBusy();
    }, 120000);
    const auto moveMs = msSince (moveStart);

    std::printf ("{\"files\": %d, \"folders\": %d, \"first_scan_ms\": %.0f, \"watch_setup_ms\": %.0f, "
                 "\"watched_folders\": %d, \"extra_rss_mb\": %.2f, \"idle_cpu_ms\": %.1f, \"new_file_ms\": %.0f, "
                 "\"move_settle_ms\": %.0f, \"move_kept_ids\": %d, \"songs\": %d}\n",
                 files, folders, scanMs, watchSetUpMs, watcher.watchedFolderCount(), extraRss, idleCpu, newFileMs,
                 moveMs, kept, (int) library.allSongs().size());
    work.deleteRecursively();
    return 0;
}
