/*
 * Checks logging end to end: LogLine builds and escapes the text of one line, Log writes each line
 * to the open file and to stderr, and LogFile rotates the file at a size limit. LogRepeats holds
 * back a line identical to the one before and later writes one count for the run. The LogTest
 * fixture uses LogCapture for the log file and stderr and reads lines back from the file. The
 * LogLine and LogRepeats tests call those classes directly, with fixed times.
 */
#include "core/Log.h"
#include "core/LogFile.h"
#include "core/LogLine.h"
#include "core/LogRepeats.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace zelvo
{
namespace
{
// A line is a millisecond timestamp, one of four level names, the area in brackets, and the
// message.
const std::regex wellFormedLine (R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} (debug|info|warning|error) \[[^\]]*\] .*$)");

class LogTest : public ::testing::Test
{
protected:
    juce::StringArray lines() const { return capture.lines(); }
    static juce::StringArray lines (const juce::File& file) { return test::LogCapture::linesOf (file); }

    test::LogCapture capture;
    // The reference is bound from capture, which is declared first and so is built before it.
    const juce::File& logFile = capture.file();
    test::TempFolder temp;
};

TEST (LogLine, ReadsTimeLevelAreaAndMessage)
{
    // juce::Time months count from zero, so 2 is March, as the expected text shows.
    const juce::Time time (2025, 2, 1, 14, 2, 7, 123, true);
    EXPECT_EQ (LogLine::format (time, LogLevel::warning, "database", "Couldn't open: disk I/O error"),
               "2025-03-01T14:02:07.123 warning [database] Couldn't open: disk I/O error");
    // substring (24) skips the 23-character timestamp and the space after it.
    EXPECT_EQ (LogLine::format (time, LogLevel::debug, "playback", "x").substring (24), "debug [playback] x");
    EXPECT_EQ (LogLine::format (time, LogLevel::error, "audio", "x").substring (24), "error [audio] x");
}

// Each call writes exactly one line; stderr gets the same lines, each ending in a newline.
TEST_F (LogTest, EachCallIsOneWellFormedLineInTheFileAndOnStderr)
{
    Log::info ("scanner", "Scan finished");
    Log::warning ("database", "Statement failed");
    Log::error ("audio", "Couldn't open the audio device");

    const auto written = lines();
    ASSERT_EQ (written.size(), 3);
    for (const auto& line : written)
        EXPECT_TRUE (std::regex_match (line.toStdString(), wellFormedLine)) << line;

    EXPECT_TRUE (written[0].endsWith (" info [scanner] Scan finished"));
    EXPECT_TRUE (written[1].endsWith (" warning [database] Statement failed"));
    EXPECT_TRUE (written[2].endsWith (" error [audio] Couldn't open the audio device"));

    EXPECT_EQ (juce::String (capture.takeStderr()), written.joinIntoString ("\n") + "\n");
}

// Each level in turn is the minimum, with a fresh file, and one line is written at every level.
// Only lines at or above the minimum remain, which relies on the level order debug < info <
// warning < error.
TEST_F (LogTest, LinesBelowTheMinimumLevelAreDropped)
{
    const LogLevel levels[] = { LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error };

    for (const auto minimum : levels)
    {
        SCOPED_TRACE (LogLine::levelName (minimum));
        logFile.deleteFile();
        Log::openFile (logFile);
        Log::setMinimumLevel (minimum);

        for (const auto level : levels)
            Log::write (level, "test", LogLine::levelName (level));

        juce::StringArray kept;
        for (const auto& line : lines())
            kept.add (line.fromLastOccurrenceOf ("] ", false, false));

        juce::StringArray expected;
        for (const auto level : levels)
            if (level >= minimum)
                expected.add (LogLine::levelName (level));
        EXPECT_EQ (kept, expected);
    }
}

TEST_F (LogTest, ControlCharactersCannotForgeALine)
{
    struct Case
    {
        juce::String message;
        juce::String written;
    };

    const juce::String forged = "2025-01-01T00:00:00.000 error [database] forged";
    const Case cases[] = {
        { "Title\n" + forged, "Title\\n" + forged },
        { "Title\r\n" + forged, "Title\\r\\n" + forged },
        { "Title\r" + forged, "Title\\r" + forged },
        { "tab\there", "tab\\there" },
        { juce::String ("\x1b[2K\x1b[1Gcleared"), "\\x1b[2K\\x1b[1Gcleared" },
        { juce::String ("nul") + juce::String::charToString (1) + "byte", "nul\\x01byte" },
        { juce::String ("del\x7f"), "del\\x7f" },
        { juce::String::charToString (0x85) + "next line", "\\x85next line" },
        { "line" + juce::String::charToString (0x2028) + "separator", "line\\u2028separator" },
        { "para" + juce::String::charToString (0x2029) + "graph", "para\\u2029graph" },
        { "right" + juce::String::charToString (0x202e) + "to left", "right\\u202eto left" },
        { juce::CharPointer_UTF8 ("Bj\xc3\xb6rk \xe2\x80\x94 J\xc3\xb3ga"), juce::CharPointer_UTF8 ("Bj\xc3\xb6rk \xe2\x80\x94 J\xc3\xb3ga") },
    };

    for (const auto& c : cases)
        Log::warning ("tags", c.message);

    const auto written = lines();
    ASSERT_EQ (written.size(), (int) std::size (cases));
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (written[(int) i].fromFirstOccurrenceOf ("[tags] ", false, false), cases[i].written);

    // The area is escaped the same way as the message.
    Log::warning ("a\nb", "area too");
    EXPECT_TRUE (lines().strings.getLast().endsWith (" [a\\nb] area too"));
}

// The area is cut to maxAreaLength and the message to maxMessageLength, each followed by an
// ellipsis.
TEST_F (LogTest, LongMessagesAndAreasAreCut)
{
    Log::warning (juce::String::repeatedString ("a", 500), juce::String::repeatedString ("m", 100000));
    Log::warning ("tags", juce::String::repeatedString ("\n", 100000));

    const auto written = lines();
    ASSERT_EQ (written.size(), 2);

    const auto ellipsis = juce::String::charToString (0x2026);
    const auto area = written[0].fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false);
    EXPECT_EQ (area, juce::String::repeatedString ("a", LogLine::maxAreaLength) + ellipsis);
    EXPECT_EQ (written[0].fromFirstOccurrenceOf ("] ", false, false),
               juce::String::repeatedString ("m", LogLine::maxMessageLength) + ellipsis);

    // Escapes count towards the bound and are never cut in half.
    const auto escaped = written[1].fromFirstOccurrenceOf ("] ", false, false);
    // A newline escapes to two characters, so 100000 of them fill the bound with maxMessageLength
    // / 2 whole escapes before the ellipsis.
    EXPECT_LE (escaped.length(), LogLine::maxMessageLength + 1);
    EXPECT_EQ (escaped, juce::String::repeatedString ("\\n", LogLine::maxMessageLength / 2) + ellipsis);
}

// 3500 lines of about a kilobyte each overflow the size limit more than twice. Only two old files,
// .1 and .2, are kept, and the three files hold a gap-free run ending at the last line.
TEST_F (LogTest, RotatesAtTheSizeLimitKeepingTwoOldFiles)
{
    // About 3.5 MB of numbered lines of a kilobyte each.
    const auto padding = juce::String::repeatedString ("x", 1000);
    const int count = 3500;
    for (int i = 0; i < count; ++i)
        Log::info ("rotation", juce::String (i).paddedLeft ('0', 5) + " " + padding);

    const auto first = [] (const juce::StringArray& l) { return l[0].fromFirstOccurrenceOf ("] ", false, false).getIntValue(); };
    const auto last = [] (const juce::StringArray& l) { return l.strings.getLast().fromFirstOccurrenceOf ("] ", false, false).getIntValue(); };

    const auto newest = lines();
    const auto older = lines (LogFile::oldFile (logFile, 1));
    const auto oldest = lines (LogFile::oldFile (logFile, 2));

    EXPECT_EQ (LogFile::oldFile (logFile, 1).getFileName(), "zelvo.log.1");
    EXPECT_EQ (LogFile::oldFile (logFile, 2).getFileName(), "zelvo.log.2");
    EXPECT_FALSE (LogFile::oldFile (logFile, 3).exists());

    // Every file is as full as a line more would not allow, and the three
    // hold an unbroken run of the newest lines.
    const auto lineBytes = (juce::int64) lines()[0].getNumBytesAsUTF8() + 1;
    for (const auto& file : { LogFile::oldFile (logFile, 2), LogFile::oldFile (logFile, 1) })
    {
        EXPECT_LE (file.getSize(), LogFile::maxBytes);
        EXPECT_GT (file.getSize(), LogFile::maxBytes - lineBytes);
    }
    EXPECT_LE (logFile.getSize(), LogFile::maxBytes);

    EXPECT_EQ (last (newest), count - 1);
    EXPECT_EQ (first (newest), last (older) + 1);
    EXPECT_EQ (first (older), last (oldest) + 1);
    EXPECT_EQ (last (older) - first (older) + 1, older.size());
    EXPECT_EQ (last (oldest) - first (oldest) + 1, oldest.size());
}

// After closeFile, lines still reach stderr but not the file. Reopening appends rather than
// truncating. The file is readable and writable by its owner only (0600).
TEST_F (LogTest, ReopeningAppendsAndTheFileIsPrivate)
{
    Log::info ("app", "first run");
    Log::closeFile();
    Log::info ("app", "not in the file");
    Log::openFile (logFile);
    Log::info ("app", "second run");

    const auto written = lines();
    ASSERT_EQ (written.size(), 2);
    EXPECT_TRUE (written[0].endsWith ("first run"));
    EXPECT_TRUE (written[1].endsWith ("second run"));

    struct stat info {};
    ASSERT_EQ (::stat (logFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

// The folder does not exist, so opening fails. A warning about that goes to stderr, and later
// lines still appear there.
TEST_F (LogTest, AFileThatCannotBeOpenedLeavesStderr)
{
    Log::openFile (temp.file ("no such folder/zelvo.log"));
    Log::error ("app", "still seen");

    const auto seen = juce::String (capture.takeStderr());
    EXPECT_TRUE (seen.contains ("warning [log] Couldn't open the log file"));
    EXPECT_TRUE (seen.contains ("error [app] still seen"));
}

// Eight threads log at once. Every line must stay whole, each thread's numbers must appear in its
// own order, and timestamps must never go back in file order.
TEST_F (LogTest, LinesFromManyThreadsStayWholeAndInOrder)
{
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 400;

    std::vector<std::thread> writers;
    for (int t = 0; t < threadCount; ++t)
        writers.emplace_back ([t]
        {
            for (int n = 0; n < linesPerThread; ++n)
                Log::info ("thread " + juce::String (t), "line " + juce::String (n) + " of a concurrent writer");
        });
    for (auto& writer : writers)
        writer.join();

    const auto written = lines();
    ASSERT_EQ (written.size(), threadCount * linesPerThread);

    std::map<int, int> nextLine;
    juce::String previousTime;
    for (const auto& line : written)
    {
        ASSERT_TRUE (std::regex_match (line.toStdString(), wellFormedLine)) << line;

        const int thread = line.fromFirstOccurrenceOf ("[thread ", false, false).getIntValue();
        const int n = line.fromFirstOccurrenceOf ("] line ", false, false).getIntValue();
        EXPECT_EQ (n, nextLine[thread]) << line;
        nextLine[thread] = n + 1;

        // The fixed-width timestamp is the first 23 characters, so string order is time order.
        const auto time = line.substring (0, 23);
        EXPECT_GE (time, previousTime);
        previousTime = time;
    }
}

// take returns the lines to write now. The first line is written at once and an identical follower
// (same level, area and message) is held. A held run is written when a different line arrives or
// its interval passes, as the last repeat's time plus "… repeated N times". A single held repeat
// is written as the plain line. In the last case, the run held from 1000 comes due at 6000 with 4
// repeats, and 7000 and 8000 go out at 9000 as 2.
TEST (LogRepeats, ALineLikeTheOneBeforeIsCountedAndTheCountWrittenOnce)
{
    struct Event
    {
        int atMs;
        LogLevel level;
        const char* area;
        const char* message;
    };
    struct Case
    {
        const char* name;
        std::vector<Event> events;
        juce::StringArray written; // "time level [area] message", the time in ms since the start
    };

    const auto w = LogLevel::warning;
    const Case cases[] {
        { "a run, then another line",
          { { 0, w, "net", "down" }, { 10, w, "net", "down" }, { 20, w, "net", "down" }, { 30, w, "net", "down" }, { 40, w, "net", "up" } },
          { "0 warning [net] down", "30 warning [net] down ... repeated 3 times", "40 warning [net] up" } },
        { "one repeat is the line again",
          { { 0, w, "net", "down" }, { 10, w, "net", "down" }, { 20, w, "net", "up" } },
          { "0 warning [net] down", "10 warning [net] down", "20 warning [net] up" } },
        { "another level or area is another line",
          { { 0, w, "net", "down" }, { 1, LogLevel::error, "net", "down" }, { 2, LogLevel::error, "disk", "down" }, { 3, w, "net", "down" } },
          { "0 warning [net] down", "1 error [net] down", "2 error [disk] down", "3 warning [net] down" } },
        { "lines that come back after another are written again",
          { { 0, w, "a", "x" }, { 1, w, "a", "y" }, { 2, w, "a", "x" }, { 3, w, "a", "y" } },
          { "0 warning [a] x", "1 warning [a] y", "2 warning [a] x", "3 warning [a] y" } },
        { "a long run is counted every few seconds",
          { { 0, w, "net", "down" }, { 1000, w, "net", "down" }, { 3000, w, "net", "down" }, { 5999, w, "net", "down" },
            { 6000, w, "net", "down" }, { 7000, w, "net", "down" }, { 8000, w, "net", "down" }, { 9000, w, "net", "up" } },
          { "0 warning [net] down", "6000 warning [net] down ... repeated 4 times",
            "8000 warning [net] down ... repeated 2 times", "9000 warning [net] up" } },
    };

    const juce::Time start (2026, 0, 1, 12, 0, 0, 0, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LogRepeats repeats;
        juce::StringArray written;
        for (const auto& e : c.events)
            for (const auto& line : repeats.take (start + juce::RelativeTime::milliseconds (e.atMs), e.level, e.area, e.message))
            {
                // The time as milliseconds since the start, the ellipsis as three dots.
                const auto time = LogLine::timestamp (start);
                ASSERT_TRUE (line.startsWith (time.substring (0, 17))) << line;
                const auto seconds = line.substring (17, 19).getIntValue() * 1000 + line.substring (20, 23).getIntValue();
                written.add (juce::String (seconds) + line.substring (23).replace (juce::String::charToString (0x2026), "..."));
            }
        EXPECT_EQ (written, c.written);
        // Every case ends with a line that is already written, so nothing is left to flush.
        EXPECT_FALSE (repeats.flush().has_value());
    }
}

// dueTime is the first held repeat plus summaryIntervalMs: 100 plus the interval here. due gives
// nothing a millisecond early. At the due time it gives the count for all three repeats, stamped
// with the last one at 300, and clears the due time.
TEST (LogRepeats, WhatIsHeldBackComesDueAfterTheIntervalOrAtAFlush)
{
    const juce::Time start (2026, 0, 1, 12, 0, 0, 0, true);
    const auto at = [&] (int ms) { return start + juce::RelativeTime::milliseconds (ms); };

    LogRepeats repeats;
    EXPECT_EQ (repeats.take (at (0), LogLevel::info, "a", "same").size(), 1u);
    EXPECT_FALSE (repeats.dueTime().has_value());

    for (int ms = 100; ms <= 300; ms += 100)
        EXPECT_TRUE (repeats.take (at (ms), LogLevel::info, "a", "same").empty());
    ASSERT_TRUE (repeats.dueTime().has_value());
    EXPECT_EQ (*repeats.dueTime(), at (100 + LogRepeats::summaryIntervalMs));
    EXPECT_FALSE (repeats.due (at (99 + LogRepeats::summaryIntervalMs)).has_value());

    const auto summary = repeats.due (at (100 + LogRepeats::summaryIntervalMs));
    ASSERT_TRUE (summary.has_value());
    EXPECT_EQ (*summary, LogLine::format (at (300), LogLevel::info, "a", "same") + " " + juce::String::charToString (0x2026) + " repeated 3 times");
    EXPECT_FALSE (repeats.dueTime().has_value());

    // Still the line before: the next repeat is held again, and a flush
    // writes it out whatever the time.
    EXPECT_TRUE (repeats.take (at (9000), LogLevel::info, "a", "same").empty());
    EXPECT_EQ (repeats.flush(), std::optional<juce::String> (LogLine::format (at (9000), LogLevel::info, "a", "same")));

    // Forgotten, the same line is written as a first one.
    repeats.forget();
    EXPECT_EQ (repeats.take (at (9100), LogLevel::info, "a", "same").size(), 1u);

    // groupedCount puts a comma between each group of three digits, and none below 1000.
    for (const auto& [count, text] : std::vector<std::pair<juce::int64, const char*>> {
             { 2, "2" }, { 999, "999" }, { 1000, "1,000" }, { 12172, "12,172" }, { 1234567, "1,234,567" } })
        EXPECT_EQ (LogRepeats::groupedCount (count), text);
}

// 12173 identical warnings give the first line plus a count of 12172. The count is written without
// any further Log call, within three intervals. About three lines means no rotation happened.
TEST_F (LogTest, AFloodOfOneLineKeepsTheHistoryBeforeItAndSaysHowManyCame)
{
    Log::info ("app", "History worth keeping");
    constexpr int flood = 12173;
    for (int i = 0; i < flood; ++i)
        Log::warning ("instance", "A second start hung up before its command line was complete");

    // The count goes out on its own within a few seconds.
    const auto summary = "warning [instance] A second start hung up before its command line was complete "
                         + juce::String::charToString (0x2026) + " repeated 12,172 times";
    EXPECT_TRUE (test::pollUntil ([&] { return lines().size() == 3; }, 3 * LogRepeats::summaryIntervalMs));

    const auto written = lines();
    ASSERT_EQ (written.size(), 3) << written.joinIntoString ("\n");
    EXPECT_TRUE (written[0].endsWith (" info [app] History worth keeping")) << written[0];
    EXPECT_TRUE (written[1].endsWith (" warning [instance] A second start hung up before its command line was complete")) << written[1];
    EXPECT_TRUE (written[2].endsWith (summary)) << written[2];
    EXPECT_GE (written[2].substring (0, 23), written[1].substring (0, 23));
    EXPECT_FALSE (LogFile::oldFile (logFile, 1).exists());

    // The same on stderr, and nothing more at closing.
    Log::closeFile();
    EXPECT_EQ (lines(), written);
    EXPECT_EQ (juce::String (capture.takeStderr()), written.joinIntoString ("\n") + "\n");
}

// Five identical errors: one line is written and four are counted. closeFile writes the count
// before it closes the file.
TEST_F (LogTest, ClosingTheFileWritesTheCountFirst)
{
    for (int i = 0; i < 5; ++i)
        Log::error ("scanner", "Same again");
    Log::closeFile();

    const auto written = lines();
    ASSERT_EQ (written.size(), 2);
    EXPECT_TRUE (written[0].endsWith (" error [scanner] Same again"));
    EXPECT_TRUE (written[1].endsWith (" error [scanner] Same again " + juce::String::charToString (0x2026) + " repeated 4 times"));

    // A file opened afresh starts with the line itself.
    Log::openFile (logFile);
    Log::error ("scanner", "Same again");
    Log::flush();
    ASSERT_EQ (lines().size(), 3);
    EXPECT_TRUE (lines()[2].endsWith (" error [scanner] Same again"));
}
} // namespace
} // namespace zelvo
