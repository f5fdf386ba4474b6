/*
 * Decides, before anything starts, whether the arguments ask for help or version text, and returns
 * that fixed text for main to print.
 */
#include "app/InformationOptions.h"

namespace zelvo
{
namespace
{
juce::String versionText()
{
    return juce::String ("ZELVO ") + JUCE_APPLICATION_VERSION_STRING + "\n";
}

juce::String usageText()
{
    // Every line ends in a newline, so the caller prints the text as it is.
    return "Usage: zelvo [FILE|FOLDER]...\n"
           "       zelvo --help | --version\n"
           "\n"
           "ZELVO, a music library and player. Music files and folders named on the\n"
           "command line are queued in the order given and the first one plays; when\n"
           "ZELVO is already running, they go to the running copy.\n"
           "\n"
           "Options:\n"
           "  -h, --help      show this help and exit\n"
           "  -V, --version   show the version and exit\n"
           "  --              take every later argument as a file, even one starting with -\n"
           "\n"
           "Environment:\n"
           "  ZELVO_DATA_DIR               the data folder (library, covers, zelvo.log);\n"
           "                               by default $XDG_DATA_HOME/ZELVO, else\n"
           "                               ~/.local/share/ZELVO\n"
           "  ZELVO_LOG_LEVEL              debug, info (the default), warning or error\n"
           "  ZELVO_ALLOW_SECOND_INSTANCE  1 lets a second copy run beside the first\n";
}
} // namespace

// Scanned left to right, and the first option found wins: {"song.flac", "-V", "-h"} gives the
// version. "--" ends the scan, so {"--", "-h"} gives nothing and "-h" stays a file name.
std::optional<juce::String> informationRequested (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
    {
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "--help")
            return usageText();
        if (argument == "-V" || argument == "--version")
            return versionText();
    }
    return std::nullopt;
}
} // namespace zelvo
