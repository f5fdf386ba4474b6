/*
 * Runs the real program with a folder standing where library.db belongs and with no audio devices.
 * This makes start-up log a database error and an audio warning. The test reads the log file in
 * the data folder. It checks the first and last lines, that no debug lines or data folder paths
 * appear at the default level, and that the file has mode 0600. A second run at debug level must
 * append to the same file and add lines that name the data folder and database paths.
 */
#include "support/AlsaCapture.h"
#include "support/LogCapture.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zelvo
{
namespace
{
/** The real program on a data folder of the test's own, in which a folder
    stands where the library database belongs, and without a sound card. */
class ProgramLog : public ::testing::Test
{
protected:
    // A directory named library.db makes opening the database fail on every launch.
    ProgramLog()
    {
        temp.file ("runtime").createDirectory();
        temp.file ("data/library.db").createDirectory();
    }

    // Each launch gets the same folders, so a second launch writes to the same log file. An empty
    // ZELVO_ALLOW_SECOND_INSTANCE and an empty log level are passed as set but empty.
    std::unique_ptr<test::Subprocess> launch (const std::string& logLevel)
    {
        return std::make_unique<test::Subprocess> (std::vector<std::string> { ZELVO_BINARY },
                                                   std::vector<std::pair<std::string, std::string>> {
                                                       { "HOME", alsa.home().getFullPathName().toStdString() },
                                                       { "XDG_RUNTIME_DIR", temp.file ("runtime").getFullPathName().toStdString() },
                                                       { "ZELVO_DATA_DIR", dataFolder().getFullPathName().toStdString() },
                                                       { "ZELVO_ALLOW_SECOND_INSTANCE", "" },
                                                       { "ZELVO_LOG_LEVEL", logLevel },
                                                   });
    }

    juce::File dataFolder() const { return temp.file ("data"); }
    juce::File logFile() const { return dataFolder().getChildFile ("zelvo.log"); }
    // Rereads the log file on each call, so polling sees lines as they are written.
    juce::StringArray lines() const { return test::LogCapture::linesOf (logFile()); }

    // Polls for up to 30 s until at least count lines contain the fragment.
    bool waitForLine (const juce::String& fragment, int count = 1) const
    {
        return test::pollUntil ([&] {
            int found = 0;
            for (const auto& line : lines())
                found += line.contains (fragment) ? 1 : 0;
            return found >= count;
        }, 30000);
    }

    test::TempFolder temp;
    // An ALSA setup with no devices, which gives the audio warning at start-up.
    test::AlsaCapture alsa = test::AlsaCapture::withoutDevices();
};

TEST_F (ProgramLog, StartUpFailuresLandInTheDataFolderAndDebugLinesOnlyWhenAskedFor)
{
    auto program = launch ("");
    ASSERT_TRUE (waitForLine ("error [database] Couldn't open the library database: "));
    ASSERT_TRUE (waitForLine ("warning [audio] Couldn't open the audio device: "));
    // Both failures are logged, yet the program still quits with status 0.
    ASSERT_EQ (program->terminate(), std::optional<int> (0));

    auto written = lines();
    ASSERT_GE (written.size(), 2);
    EXPECT_TRUE (written[0].endsWith (" info [app] ZELVO 0.1.0 starting")) << written[0];
    EXPECT_TRUE (written.strings.getLast().endsWith (" info [app] Shut down")) << written.strings.getLast();
    for (const auto& line : written)
    {
        EXPECT_FALSE (line.contains (" debug [")) << line;
        // At the default level, no line may reveal where the data folder is.
        EXPECT_FALSE (line.contains (dataFolder().getFullPathName())) << line;
    }

    struct stat info {};
    ASSERT_EQ (::stat (logFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // A second run adds to the same file, and ZELVO_LOG_LEVEL=debug lets the
    // lines that name files through.
    program = launch ("debug");
    // Counting two start lines shows the second run appended rather than starting a new file.
    ASSERT_TRUE (waitForLine (" info [app] ZELVO 0.1.0 starting", 2));
    ASSERT_TRUE (waitForLine ("debug [app] Data folder: " + dataFolder().getFullPathName()));
    ASSERT_TRUE (waitForLine ("debug [database] The database that couldn't be opened: "
                              + dataFolder().getChildFile ("library.db").getFullPathName()));
    ASSERT_EQ (program->terminate(), std::optional<int> (0));
    // The first line of the first run is still first, so the file was not overwritten.
    EXPECT_TRUE (lines()[0] == written[0]);
}
} // namespace
} // namespace zelvo
