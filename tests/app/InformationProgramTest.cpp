#include "app/InformationOptions.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace zelvo
{
namespace
{
const auto version = juce::String ("ZELVO ") + JUCE_APPLICATION_VERSION_STRING + "\n";

struct InformationCase
{
    std::vector<std::string> arguments;
    bool help; // else the version
};

/** Asking for the usage or the version prints it and ends there: no window,
    no player, no data folder, no hand-over to a running copy (the
    single-instance socket would appear in the runtime folder). */
void expectAnsweredWithoutStarting (const InformationCase& c)
{
    test::TempFolder temp;
    const auto runtime = temp.file ("run");
    ASSERT_TRUE (runtime.createDirectory());

    std::vector<std::string> arguments { ZELVO_BINARY };
    arguments.insert (arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto output = temp.file ("output.txt");
    test::Subprocess program (arguments,
                              { { "ZELVO_DATA_DIR", temp.file ("data").getFullPathName().toStdString() },
                                { "XDG_DATA_HOME", temp.file ("xdg").getFullPathName().toStdString() },
                                { "XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString() },
                                { "HOME", temp.file ("home").getFullPathName().toStdString() },
                                { "DISPLAY", ":999" } },
                              output.getFullPathName().toStdString());
    ASSERT_EQ (program.waitForExit (20000), std::optional<int> (0)) << output.loadFileAsString();

    const auto text = output.loadFileAsString();
    if (c.help)
    {
        EXPECT_TRUE (text.startsWith ("Usage: zelvo [FILE|FOLDER]...\n")) << text;
        for (const auto* named : { "-h, --help", "-V, --version", "  --  ", "ZELVO_DATA_DIR", "ZELVO_LOG_LEVEL",
                                   "ZELVO_ALLOW_SECOND_INSTANCE" })
            EXPECT_TRUE (text.contains (named)) << named;
    }
    else
    {
        EXPECT_EQ (text, version);
    }

    EXPECT_FALSE (temp.file ("data").exists());
    EXPECT_FALSE (temp.file ("xdg").exists());
    EXPECT_FALSE (temp.file ("home").exists());
    EXPECT_EQ (runtime.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (InformationProgram, PrintsAndExitsWithoutStarting)
{
    const InformationCase cases[] = {
        { { "--help" }, true },
        { { "-h" }, true },
        { { "--version" }, false },
        { { "-V" }, false },
        // Whichever comes first, after files to open or not.
        { { "/no/such/song.mp3", "--version", "--help" }, false },
        { { "-h", "-V" }, true },
    };
    for (const auto& c : cases)
    {
        std::string trace;
        for (const auto& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE (trace);
        expectAnsweredWithoutStarting (c);
    }
}

TEST (InformationOptions, AnswersOnlyOptionsBeforeTheEndOfOptions)
{
    EXPECT_FALSE (informationRequested ({}));
    EXPECT_FALSE (informationRequested ({ "/music/a.flac", "/music/b.flac" }));
    EXPECT_FALSE (informationRequested ({ "--", "--help", "-V" }));
    EXPECT_FALSE (informationRequested ({ "--helpful.mp3", "-v" }));
    EXPECT_TRUE (informationRequested ({ "/music/a.flac", "--help", "--" }));
}
} // namespace
} // namespace zelvo
