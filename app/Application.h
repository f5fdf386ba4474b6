#pragma once

#include "library/LibraryRecovery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zelvo
{
class MainWindow;
class MediaKeys;
class Player;
class QuitSignalHandler;
class SingleInstanceChannel;

/** The process: decides whether a second copy may run, creates the long-lived
    objects in order, destroys them in reverse, and plays a file named on the
    command line. */
class Application : public juce::JUCEApplication
{
public:
    Application();
    ~Application() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** True only when ZELVO_ALLOW_SECOND_INSTANCE is exactly "1". */
    static bool secondInstanceAllowed();

    /** Hands the application the listening side of the single-instance
        channel that main() set up before the framework started. */
    static void adoptInstanceChannel (std::unique_ptr<SingleInstanceChannel> channel);

private:
    void handleCommandLine (const juce::String& commandLine);
    void destroyMembers();

    /** Creates the player on the library and the main window that shows it. */
    void openLibrary();

    /** Closes the window and the player, so that nothing holds the library
        open, does what the user chose about the damaged library, and opens
        it again. */
    void recoverLibrary (LibraryRecovery::Choice choice);

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<Player> player;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<MediaKeys> mediaKeys;
    std::unique_ptr<QuitSignalHandler> quitSignals;
    std::unique_ptr<SingleInstanceChannel> instanceChannel;
};
} // namespace zelvo
