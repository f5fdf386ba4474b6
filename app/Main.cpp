#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/InformationOptions.h"
#include "app/QuitSignalHandler.h"
#include "app/SingleInstanceChannel.h"
#include "core/DataFolder.h"
#include "core/Log.h"

#include <clocale>
#include <cstdio>

namespace
{
// Before main() and the framework's static set-up, which take a while.
__attribute__ ((constructor)) void holdQuitSignals()
{
    zelvo::QuitSignalHandler::holdSignalsUntilHandled();
}

juce::JUCEApplicationBase* createZelvo()
{
    return new zelvo::Application();
}
} // namespace

int main (int argc, char* argv[])
{
    // Case folding of non-ASCII text (grouping and search: "Björk" and
    // "BJÖRK") follows the C library's character classes. Numbers keep the
    // plain C format, which the stored settings rely on.
    std::setlocale (LC_CTYPE, "C.UTF-8");

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    // Answered here, before anything is opened or handed to a running copy:
    // asking for the version must not start a player or make a data folder.
    if (const auto information = zelvo::informationRequested (arguments))
    {
        std::fputs (information->toRawUTF8(), stdout);
        return std::fflush (stdout) == 0 ? 0 : 1;
    }

    std::unique_ptr<zelvo::SingleInstanceChannel> channel;

    if (! zelvo::Application::secondInstanceAllowed())
    {
        channel = std::make_unique<zelvo::SingleInstanceChannel> (zelvo::SingleInstanceChannel::defaultSocketFile());
        const auto outcome = channel->handOverOrListen (zelvo::joinArguments (arguments));

        if (outcome == zelvo::SingleInstanceChannel::Outcome::handedOver)
            return 0;

        // Two copies on one library would overwrite each other's saved
        // state, so a start that cannot reach the running one ends here.
        if (outcome == zelvo::SingleInstanceChannel::Outcome::notTaken)
        {
            zelvo::Log::openFile (zelvo::logFile());
            zelvo::Log::error ("instance", "ZELVO is already running but did not take this start's command line ("
                                               + channel->failureReason()
                                               + "); not starting a second copy. ZELVO_ALLOW_SECOND_INSTANCE=1 allows one");
            zelvo::Log::closeFile();
            return 1;
        }
        if (outcome == zelvo::SingleInstanceChannel::Outcome::unavailable)
            channel.reset();
    }

    zelvo::Application::adoptInstanceChannel (std::move (channel));

    juce::JUCEApplicationBase::createInstance = &createZelvo;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
