#include "app/Application.h"

#include "app/CommandLine.h"
#include "app/QuitSignalHandler.h"
#include "app/SingleInstanceChannel.h"
#include "core/DataFolder.h"
#include "core/Log.h"
#include "library/LibraryBackups.h"
#include "metadata/OpenedMusic.h"
#include "playback/MediaKeys.h"
#include "playback/Player.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
std::unique_ptr<SingleInstanceChannel>& pendingChannel()
{
    static std::unique_ptr<SingleInstanceChannel> channel;
    return channel;
}

template <typename T>
void destroy (std::unique_ptr<T>& member)
{
    // Taken out first, so that a later call finds nothing left to destroy.
    auto owned = std::move (member);
    owned.reset();
}
} // namespace

Application::Application() = default;

Application::~Application()
{
    destroyMembers();
}

const juce::String Application::getApplicationName()
{
    return "ZELVO";
}

const juce::String Application::getApplicationVersion()
{
    return JUCE_APPLICATION_VERSION_STRING;
}

bool Application::secondInstanceAllowed()
{
    const char* value = std::getenv ("ZELVO_ALLOW_SECOND_INSTANCE");
    return value != nullptr && std::strcmp (value, "1") == 0;
}

bool Application::moreThanOneInstanceAllowed()
{
    // The single-instance decision is taken in main() by our own channel,
    // before the framework starts. The framework's check would lock a file
    // shared by every user of the machine and could not forward the command
    // line anyway, so it is kept out of the way.
    return true;
}

void Application::adoptInstanceChannel (std::unique_ptr<SingleInstanceChannel> channel)
{
    pendingChannel() = std::move (channel);
}

void Application::initialise (const juce::String& commandLine)
{
    // First, so that a quit asked for while starting up (the window may be
    // on screen already) waits for start-up and then shuts down in order.
    quitSignals = std::make_unique<QuitSignalHandler> ([this] { systemRequestedQuit(); });

    // Before the library opens, so that whatever goes wrong from here on is
    // kept for a later look.
    const auto folder = dataFolder();
    Log::openFile (logFile());
    Log::info ("app", getApplicationName() + " " + getApplicationVersion() + " starting");
    Log::debug ("app", "Data folder: " + folder.getFullPathName());

    // Before any component exists, so that every one of them is drawn with
    // the program's look and typefaces from the start.
    Theme::initialise();

    tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 600);

    openLibrary();

    instanceChannel = std::move (pendingChannel());
    if (instanceChannel != nullptr)
        instanceChannel->startDelivering ([this] (const juce::String& line) { anotherInstanceStarted (line); });

    handleCommandLine (commandLine);
}

void Application::openLibrary()
{
    // Opens the library, restores the saved queue (its song loaded, paused)
    // and starts the first scan.
    player = std::make_unique<Player> (Player::Files { databaseFile(), artworkFolder(), backupsFolder() });

    mainWindow = std::make_unique<MainWindow> (*player);
    mainWindow->onLibraryRecovery = [this] (LibraryRecovery::Choice choice)
    {
        // Posted: the choice comes from inside the window that is about to go.
        juce::MessageManager::callAsync ([this, choice] { recoverLibrary (choice); });
    };

    // Media keys, desktop widgets and playerctl reach the player over the session bus.
    mediaKeys = std::make_unique<MediaKeys> (*player);
    mediaKeys->onRaise = [this] {
        if (mainWindow != nullptr)
            mainWindow->bringToFront();
    };
    mediaKeys->onQuit = [this] { systemRequestedQuit(); };
}

void Application::recoverLibrary (LibraryRecovery::Choice choice)
{
    if (player == nullptr)
        return; // shut down meanwhile

    // The files can only be moved once nothing has them open: every
    // connection, thread and statement on the library belongs to the player,
    // and the window refers to the player. Taking both down and building them
    // again, as at start and exit, is the one way that leaves nothing behind.
    destroy (mediaKeys);
    destroy (mainWindow);
    destroy (player);

    const LibraryBackups backups (backupsFolder());
    const bool done = LibraryRecovery::carryOut (choice, databaseFile(), backups, juce::Time::getCurrentTime());

    openLibrary();

    const bool restoring = choice == LibraryRecovery::Choice::restoreBackup;
    if (! done)
        player->setStatusMessage (restoring ? "Couldn't restore a backup of the library"
                                            : "Couldn't put the damaged library aside");
    else if (! player->libraryProblem())
        player->setStatusMessage (restoring ? "The library was restored from a backup"
                                            : "A new library was started; the damaged one is kept beside it");
}

void Application::shutdown()
{
    destroyMembers();
    Log::info ("app", "Shut down");
    Log::closeFile();
}

void Application::destroyMembers()
{
    destroy (instanceChannel);
    destroy (quitSignals);
    // What shows the player's state goes first.
    destroy (mediaKeys);
    destroy (mainWindow);
    destroy (player);
    destroy (tooltipWindow);
    // A fade still running (a dropped row's image fades for a moment) keeps
    // a window of its own; it must go while the display is still open, not
    // when the framework tears the desktop down after closing it.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    // Last: every component that used the look-and-feel is gone by now.
    Theme::shutdown();
}

void Application::anotherInstanceStarted (const juce::String& commandLine)
{
    if (mainWindow != nullptr)
        mainWindow->bringToFront();
    handleCommandLine (commandLine);
}

void Application::systemRequestedQuit()
{
    quit();
}

void Application::handleCommandLine (const juce::String& commandLine)
{
    // Files chosen together (an album's, in a file manager) are queued
    // together, in the order given.
    const auto music = musicFilesFrom (existingItems (commandLine));
    if (music.isEmpty())
        return;

    if (player != nullptr)
        player->openFiles (music);
}
} // namespace zelvo
