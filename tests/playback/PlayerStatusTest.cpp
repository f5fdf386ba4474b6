/*
 * Checks the wording PlayerStatus builds for each event, and the precedence between its lines. A
 * library problem is not replaced by scan lines or by write trouble. Write trouble keeps any
 * up-to-date claim from showing. An ordinary line stays until another replaces it. Each case
 * drives events through the show methods and reads the result back with text().
 */
#include "playback/PlayerStatus.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelvo
{
namespace
{
// Builds a ScanProgress from four counters, leaving its other fields at their defaults.
ScanProgress counts (int processed, int found, int added, int removed)
{
    ScanProgress p;
    p.processed = processed;
    p.found = found;
    p.added = added;
    p.removed = removed;
    return p;
}

TEST (PlayerStatus, SaysWhatHappenedInTheUsersWords)
{
    test::TempFolder temp;
    const auto present = temp.file ("Here.flac");
    // Written so this file exists. Gone.mp3 is never created, and that is what adds "the file
    // isn't there" to its line.
    present.replaceWithText ("x");

    struct Case
    {
        // Drives one event into a fresh status.
        std::function<void (PlayerStatus&)> show;
        juce::String expected;
    };
    // The scan rows show the wording rules. A count of 1 gives "song" and other counts give
    // "songs". Zero added or removed counts are left out, and unavailable folders are counted. Any
    // unsaved change turns "up to date" into "not up to date", singular for 1. An empty device
    // error drops the colon, and damaged and notADatabase share one line.
    const Case cases[] {
        { [&] (PlayerStatus& s) { s.showCouldntPlay (present); }, "Couldn't play Here.flac" },
        { [&] (PlayerStatus& s) { s.showCouldntPlay (temp.file ("Gone.mp3")); }, "Couldn't play Gone.mp3 - the file isn't there" },
        { [] (PlayerStatus& s) { s.showScanProgress (counts (12, 40, 0, 0)); }, "Scanning library... 12 / 40" },
        { [] (PlayerStatus& s) { s.showScanFinished (1, counts (1, 1, 0, 0)); }, "Library up to date: 1 song" },
        { [] (PlayerStatus& s) { s.showScanFinished (0, counts (0, 0, 0, 3)); }, "Library up to date: 0 songs, 3 removed" },
        { [] (PlayerStatus& s) { s.showScanFinished (250, counts (9, 9, 7, 2)); }, "Library up to date: 250 songs, 7 added, 2 removed" },
        { [] (PlayerStatus& s) { auto p = counts (0, 0, 0, 0); p.awayFolders = { "/media/usb", "/mnt/nas" };
                                 s.showScanFinished (300, p); }, "Library up to date: 300 songs, 2 folders unavailable" },
        { [] (PlayerStatus& s) { auto p = counts (40, 40, 3, 0); p.notStored = 14;
                                 s.showScanFinished (6000, p); }, "Library not up to date: 6000 songs, 3 added, 14 changes not saved" },
        { [] (PlayerStatus& s) { auto p = counts (1, 1, 0, 0); p.notStored = 1;
                                 s.showScanFinished (1, p); }, "Library not up to date: 1 song, 1 change not saved" },
        { [] (PlayerStatus& s) { s.showWriteTrouble (WriteTrouble { WriteTrouble::Kind::diskFull, "x" }); },
          "The disk holding the library is full: changes are not being saved" },
        { [] (PlayerStatus& s) { s.showWriteTrouble (WriteTrouble { WriteTrouble::Kind::readOnly, "x" }); },
          "The library file can't be written to: changes are not being saved" },
        { [] (PlayerStatus& s) { s.showWriteTrouble (WriteTrouble { WriteTrouble::Kind::diskError, "x" }); },
          "The disk holding the library reports errors: changes are not being saved" },
        { [] (PlayerStatus& s) { s.showDeviceError ("No such device"); }, "Couldn't open the audio device: No such device" },
        { [] (PlayerStatus& s) { s.showDeviceError ({}); }, "Couldn't open the audio device" },
        { [] (PlayerStatus& s) { s.showLibraryProblem ({ DatabaseProblem::Kind::damaged, "x" }); },
          "The library is damaged - nothing is saved to it" },
        { [] (PlayerStatus& s) { s.showLibraryProblem ({ DatabaseProblem::Kind::notADatabase, "x" }); },
          "The library is damaged - nothing is saved to it" },
        { [] (PlayerStatus& s) { s.showLibraryProblem ({ DatabaseProblem::Kind::newerVersion, "x" }); },
          "The library is from a newer ZELVO - nothing is saved to it" },
        { [] (PlayerStatus& s) { s.showLibraryProblem ({ DatabaseProblem::Kind::upgradeFailed, "x" }); },
          "Couldn't upgrade the library - nothing is saved to it" },
        { [] (PlayerStatus& s) { s.showLibraryProblem ({ DatabaseProblem::Kind::unreadable, "x" }); },
          "Couldn't open the library - nothing is saved to it" },
    };

    for (const auto& c : cases)
    {
        // A fresh status for each case, since an earlier problem line could keep a later line from
        // showing.
        PlayerStatus status;
        c.show (status);
        EXPECT_EQ (status.text(), c.expected);
    }
}

TEST (PlayerStatus, ALineStaysUntilAnotherReplacesIt)
{
    PlayerStatus status;
    EXPECT_TRUE (status.text().isEmpty());
    // set reports whether the text changed: true for new text and for clearing, false for a repeat
    // of the same text.
    EXPECT_TRUE (status.set ("Importing track 3 of 12"));
    EXPECT_FALSE (status.set ("Importing track 3 of 12")); // nothing new to show
    EXPECT_EQ (status.text(), "Importing track 3 of 12");
    EXPECT_TRUE (status.set ({}));
    EXPECT_TRUE (status.text().isEmpty());
}

// The scanner's lines would claim the library is fine; what the user does
// still shows.
TEST (PlayerStatus, ALibraryProblemIsNotCoveredByTheScannersLines)
{
    PlayerStatus status;
    // The database's detail text does not appear in the line, as the first test shows with "x".
    status.showLibraryProblem ({ DatabaseProblem::Kind::damaged, "database disk image is malformed" });
    const auto problem = status.text();

    // Neither scan progress nor a finished scan replaces the problem line.
    status.showScanProgress (counts (1, 2, 0, 0));
    EXPECT_EQ (status.text(), problem);
    status.showScanFinished (0, counts (0, 0, 0, 0));
    EXPECT_EQ (status.text(), problem);

    // A failed play does replace the problem line. While the library problem stands, a finished
    // scan still leaves the play error in place.
    status.showCouldntPlay (juce::File ("/nowhere/Gone.mp3"));
    EXPECT_EQ (status.text(), "Couldn't play Gone.mp3 - the file isn't there");
    status.showScanFinished (0, counts (0, 0, 0, 0));
    EXPECT_EQ (status.text(), "Couldn't play Gone.mp3 - the file isn't there");
}
// While changes do not reach the library, nothing says it is up to date;
// once they do, the line says so, and the next scan's line is believed again.
TEST (PlayerStatus, WhileWritesFailNothingSaysTheLibraryIsUpToDate)
{
    PlayerStatus status;
    const WriteTrouble full { WriteTrouble::Kind::diskFull, "database or disk is full" };
    // The disk-full trouble is shown first, so every later scan line meets it.
    status.showWriteTrouble (full);

    status.showScanProgress (counts (1, 2, 0, 0));
    EXPECT_EQ (status.text(), full.statusLine());
    // After a play error and a finished scan, the line is the write trouble again, never an
    // up-to-date claim.
    status.showCouldntPlay (juce::File ("/nowhere/Gone.mp3"));
    status.showScanFinished (6000, counts (0, 0, 0, 0));
    EXPECT_EQ (status.text(), full.statusLine());

    // Clearing with nullopt announces that saving has resumed, and after that a scan's line is
    // shown again.
    status.showWriteTrouble (std::nullopt);
    EXPECT_EQ (status.text(), "Changes to the library are being saved again");
    status.showScanFinished (6000, counts (0, 0, 0, 0));
    EXPECT_EQ (status.text(), "Library up to date: 6000 songs");

    // A damaged library says more than a full disk does, whatever comes after.
    status.showLibraryProblem ({ DatabaseProblem::Kind::damaged, "x" });
    // A later write trouble does not take the line away from a library problem.
    status.showWriteTrouble (full);
    EXPECT_EQ (status.text(), "The library is damaged - nothing is saved to it");
}
} // namespace
} // namespace zelvo
