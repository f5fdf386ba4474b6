/*
 * Checks that asking for the usage or version prints it and exits with status 0 before anything
 * else happens. For each argument list, the real program runs with data, XDG and home paths that
 * must stay uncreated. A listening socket placed in the runtime folder must still hold no waiting
 * connection afterwards. informationRequested is also tested directly: only exact option spellings
 * before "--" count.
 */
#include "app/InformationOptions.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
// The whole expected output of a version request, newline included.
const auto version = juce::String ("ZELVO ") + JUCE_APPLICATION_VERSION_STRING + "\n";

/** A socket where a running copy would listen for hand-overs; a start that
    connected to it leaves a connection waiting to be accepted. */
class RunningCopyStandIn
{
public:
    // Binds and listens on a Unix socket at socketFile. Copying at most sizeof (sun_path) - 1
    // bytes leaves the zero-filled last byte as the terminator.
    explicit RunningCopyStandIn (const juce::File& socketFile)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = socketFile.getFullPathName().toStdString();
        path.copy (address.sun_path, sizeof (address.sun_path) - 1);
        // Non-blocking, so the accept in wasReached returns at once instead of waiting.
        listening = ::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (::bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (listening, 8) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
    }

    ~RunningCopyStandIn() { ::close (listening); }

    // Accepts one queued connection if there is one. False means no client connected since the
    // socket began listening.
    bool wasReached() const
    {
        const int connection = ::accept (listening, nullptr, nullptr);
        if (connection < 0)
            return false;
        ::close (connection);
        return true;
    }

private:
    int listening = -1;
};

struct InformationCase
{
    std::vector<std::string> arguments;
    // True expects the usage text, false the exact version line.
    bool help; // else the version
};

/** Asking for the usage or the version prints it and ends there: no window,
    no player, no data folder, no hand-over to a running copy. */
void expectAnsweredWithoutStarting (const InformationCase& c)
{
    test::TempFolder temp;
    const auto runtime = temp.file ("run");
    ASSERT_TRUE (runtime.createDirectory());
    // The socket sits in the folder passed as XDG_RUNTIME_DIR below.
    const RunningCopyStandIn runningCopy (runtime.getChildFile ("zelvo-instance.sock"));

    std::vector<std::string> arguments { ZELVO_BINARY };
    arguments.insert (arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto output = temp.file ("output.txt");
    // DISPLAY names a display the test does not provide.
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
        // The usage text must name each option, the "--" marker and each environment variable.
        for (const auto* named : { "-h, --help", "-V, --version", "  --  ", "ZELVO_DATA_DIR", "ZELVO_LOG_LEVEL",
                                   "ZELVO_ALLOW_SECOND_INSTANCE" })
            EXPECT_TRUE (text.contains (named)) << named;
    }
    else
    {
        EXPECT_EQ (text, version);
    }

    // Neither folder nor home may have been created by the run.
    EXPECT_FALSE (temp.file ("data").exists());
    EXPECT_FALSE (temp.file ("xdg").exists());
    EXPECT_FALSE (temp.file ("home").exists());
    EXPECT_FALSE (runningCopy.wasReached());
}

TEST (InformationProgram, PrintsAndExitsWithoutStarting)
{
    // The cases show that the first information option decides, and that a file name before it
    // doesn't stop the answer.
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
    // The cases show that "--" ends option handling, so options after it are ignored. Near
    // spellings such as "--helpful.mp3" and lowercase "-v" don't count. An option before a "--"
    // still does.
    EXPECT_FALSE (informationRequested ({}));
    EXPECT_FALSE (informationRequested ({ "/music/a.flac", "/music/b.flac" }));
    EXPECT_FALSE (informationRequested ({ "--", "--help", "-V" }));
    EXPECT_FALSE (informationRequested ({ "--helpful.mp3", "-v" }));
    EXPECT_TRUE (informationRequested ({ "/music/a.flac", "--help", "--" }));
}
} // namespace
} // namespace zelvo
