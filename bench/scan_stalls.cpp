// How much of a first library scan lands on the message thread (not a Google
// Benchmark program: one long scan, measured once).
//
//   zelvo_scan_stalls [COUNT] [--full-reload] [--verbose]
//
// Generates COUNT small tagged WAV files (100,000 by default; kept in
// $TMPDIR/zelvo-bench/ between runs) in artist/album folders, then scans them
// into a fresh library database with the library loaded on the message
// thread, as the running program has it. Each scan report is taken over the
// way the player takes it over; --full-reload instead reloads the whole
// library per report, for comparison. Prints the longest message-thread
// stall (the longest gap between ticks of a 1 ms timer, less the tick), the
// longest single report, and the total message-thread time spent on reports
// against the scan's time; --verbose also lists every report over 10 ms.

#include "library/Database.h"
#include "library/Library.h"
#include "library/Statement.h"
#include "metadata/LibraryScanner.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
using namespace zelvo;

constexpr int songsPerAlbum = 10;
constexpr int albumsPerArtist = 5;

void appendChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body)
{
    out.write (id, 4);
    out.writeInt ((int) body.getSize());
    out.write (body.getData(), body.getSize());
    if (body.getSize() % 2 != 0)
        out.writeByte (0);
}

void appendInfo (juce::MemoryOutputStream& info, const char* id, const juce::String& text)
{
    juce::MemoryBlock value (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    appendChunk (info, id, value);
}

/** A tenth of a second of 16-bit stereo silence with title, artist and album in a RIFF INFO list. */
juce::MemoryBlock wavFile (const juce::String& title, const juce::String& artist, const juce::String& album)
{
    constexpr int rate = 44100, frames = rate / 10;

    juce::MemoryOutputStream format;
    format.writeShort (1);
    format.writeShort (2);
    format.writeInt (rate);
    format.writeInt (rate * 4);
    format.writeShort (4);
    format.writeShort (16);

    juce::MemoryOutputStream info;
    info.write ("INFO", 4);
    appendInfo (info, "INAM", title);
    appendInfo (info, "IART", artist);
    appendInfo (info, "IPRD", album);

    juce::MemoryBlock samples ((size_t) frames * 4, true);

    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    appendChunk (body, "fmt ", format.getMemoryBlock());
    appendChunk (body, "LIST", info.getMemoryBlock());
    appendChunk (body, "data", samples);

    juce::MemoryOutputStream file;
    appendChunk (file, "RIFF", body.getMemoryBlock());
    return file.getMemoryBlock();
}

juce::File generatedLibrary (int count)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zelvo-bench").getChildFile ("scan-" + juce::String (count));
    const auto done = folder.getChildFile (".complete");
    if (done.existsAsFile())
        return folder;

    folder.deleteRecursively();
    std::fprintf (stderr, "generating %d files in %s ...\n", count, folder.getFullPathName().toRawUTF8());
    for (int i = 0; i < count; ++i)
    {
        const int album = i / songsPerAlbum;
        const int artist = album / albumsPerArtist;
        const auto artistName = "Artist " + juce::String (artist);
        const auto albumName = "Album " + juce::String (album);
        const auto dir = folder.getChildFile (artistName).getChildFile (albumName);
        if (i % songsPerAlbum == 0)
            dir.createDirectory();
        const auto bytes = wavFile ("Song " + juce::String (i), artistName, albumName);
        dir.getChildFile (juce::String (i % songsPerAlbum + 1).paddedLeft ('0', 2) + " Song.wav")
            .replaceWithData (bytes.getData(), bytes.getSize());
    }
    done.create();
    return folder;
}

/** Ticks every millisecond and remembers the longest gap between two ticks. */
class StallMeter : private juce::Timer
{
public:
    StallMeter() { startTimer (1); }
    ~StallMeter() override { stopTimer(); }

    double longestGapMs = 0.0;

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (last > 0.0)
            longestGapMs = std::max (longestGapMs, now - last);
        last = now;
    }

    double last = 0.0;
};
} // namespace

int main (int argc, char** argv)
{
    int count = 100000;
    bool fullReload = false, verbose = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--full-reload") == 0)
            fullReload = true;
        else if (std::strcmp (argv[i], "--verbose") == 0)
            verbose = true;
        else
            count = std::max (1, std::atoi (argv[i]));
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const auto music = generatedLibrary (count);

    const juce::TemporaryFile databaseFile (".db");
    {
        Database db (databaseFile.getFile());
        Statement (db, "INSERT INTO folders (path) VALUES (?)").bind (1, music.getFullPathName()).run();
    }

    Library library (databaseFile.getFile());
    LibraryScanner scanner (databaseFile.getFile());

    int reports = 0;
    bool finished = false;
    double reportMs = 0.0, longestReportMs = 0.0;
    scanner.onFinished = [&] (const ScanReport& report)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        if (fullReload)
            library.reload();
        else
            library.applyChanges (report.written, report.removed);
        const auto spent = juce::Time::getMillisecondCounterHiRes() - start;

        ++reports;
        if (verbose && spent > 10.0)
            std::fprintf (stderr, "report %d: %.1f ms (%d written, %d removed, %d songs)\n", reports, spent,
                          (int) report.written.size(), (int) report.removed.size(), (int) library.allSongs().size());
        reportMs += spent;
        longestReportMs = std::max (longestReportMs, spent);
        finished = finished || report.finished;
    };

    StallMeter stalls;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    scanner.requestScan();
    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    const auto scanMs = juce::Time::getMillisecondCounterHiRes() - start;

    std::printf ("{\"files\": %d, \"songs\": %d, \"mode\": \"%s\", \"scan_s\": %.2f, \"reports\": %d, "
                 "\"report_total_ms\": %.1f, \"report_share_percent\": %.2f, \"longest_report_ms\": %.1f, "
                 "\"longest_stall_ms\": %.1f}\n",
                 count, (int) library.allSongs().size(), fullReload ? "full reload" : "changed rows",
                 scanMs / 1000.0, reports, reportMs, 100.0 * reportMs / scanMs, longestReportMs,
                 std::max (0.0, stalls.longestGapMs - 1.0));
    return 0;
}
