#include "core/Log.h"
#include "core/LogFile.h"
#include "core/LogLine.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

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
const std::regex wellFormedLine (R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} (debug|info|warning|error) \[[^\]]*\] .*$)");

class LogTest : public ::testing::Test
{
protected:
    juce::StringArray lines() const { return capture.lines(); }
    static juce::StringArray lines (const juce::File& file) { return test::LogCapture::linesOf (file); }

    test::LogCapture capture;
    const juce::File& logFile = capture.file();
    test::TempFolder temp;
};

TEST (LogLine, ReadsTimeLevelAreaAndMessage)
{
    const juce::Time time (2025, 2, 1, 14, 2, 7, 123, true);
    EXPECT_EQ (LogLine::format (time, LogLevel::warning, "database", "Couldn't open: disk I/O error"),
               "2025-03-01T14:02:07.123 warning [database] Couldn't open: disk I/O error");
    EXPECT_EQ (LogLine::format (time, LogLevel::debug, "playback", "x").substring (24), "debug [playback] x");
    EXPECT_EQ (LogLine::format (time, LogLevel::error, "audio", "x").substring (24), "error [audio] x");
}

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

    Log::warning ("a\nb", "area too");
    EXPECT_TRUE (lines().strings.getLast().endsWith (" [a\\nb] area too"));
}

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
    EXPECT_LE (escaped.length(), LogLine::maxMessageLength + 1);
    EXPECT_EQ (escaped, juce::String::repeatedString ("\\n", LogLine::maxMessageLength / 2) + ellipsis);
}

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

TEST_F (LogTest, AFileThatCannotBeOpenedLeavesStderr)
{
    Log::openFile (temp.file ("no such folder/zelvo.log"));
    Log::error ("app", "still seen");

    const auto seen = juce::String (capture.takeStderr());
    EXPECT_TRUE (seen.contains ("warning [log] Couldn't open the log file"));
    EXPECT_TRUE (seen.contains ("error [app] still seen"));
}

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

        const auto time = line.substring (0, 23);
        EXPECT_GE (time, previousTime);
        previousTime = time;
    }
}
} // namespace
} // namespace zelvo
