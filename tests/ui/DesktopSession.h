#pragma once

#include "XWindows.h"
#include "support/AlsaCapture.h"
#include "support/SongRows.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::test
{
/** An X server of its own (Xvfb) on a free display number, so that what a
    test sees on screen is only what it put there. */
class VirtualScreen
{
public:
    VirtualScreen (int width, int height);
    ~VirtualScreen();

    VirtualScreen (const VirtualScreen&) = delete;
    VirtualScreen& operator= (const VirtualScreen&) = delete;

    /** ":N", or empty when no server could be started. */
    const std::string& display() const noexcept { return name; }

private:
    std::unique_ptr<Subprocess> server;
    std::string name;
};

/** The real program on a virtual screen, with its own home (holding an ALSA
    set-up whose default device writes to a file at a sound card's pace),
    runtime and data folders, and no desktop services unless a test provides
    them. */
class DesktopSession
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    static constexpr int screenWidth = 1600;
    static constexpr int screenHeight = 1000;

    DesktopSession();
    ~DesktopSession();

    bool hasScreen() const { return ! screen.display().empty() && windows.isConnected(); }

    juce::File dataFolder() const { return temp.file ("data"); }
    juce::File musicFolder() const { return temp.file ("music"); }

    /** Writes a setting into the data folder's database before a start. */
    void setSetting (const juce::String& key, const juce::String& value);
    /** A setting as the program left it (read after it has quit). */
    juce::String setting (const juce::String& key);
    /** Adds the music folder as a library folder. */
    void addMusicFolder();
    /** Adds a song row; returns its id. */
    juce::int64 addSong (const SongRow& row);

    /** The environment a start gets, plus the extra variables. */
    Environment environment (const Environment& extra = {}) const;

    /** Starts ZELVO with the extra variables and arguments. */
    std::unique_ptr<Subprocess> start (const Environment& extra = {}, const std::vector<std::string>& arguments = {});

    /** What the first program started wrote to its standard output and error. */
    juce::String programOutput() const { return outputFile (1).loadFileAsString(); }

    /** Mapped top-level windows titled "ZELVO". */
    std::vector<XWindows::Window> zelvoWindows();

    /** Polls until the condition holds or the time is up, waking the
        program's windows between polls; the condition's last answer. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000);

    /** Ends the program as the desktop does at log-out (SIGTERM) and waits
        for its windows to go; false (with a failure naming the exit code and
        the program's output) unless it exited with 0. */
    bool quit (Subprocess& program);

    /** Waits for exactly one mapped ZELVO window and returns it (0 when none came). */
    XWindows::Window waitForWindow (int timeoutMs = 20000);

    /** The screen now, as ImageMagick's `import -window root` sees it. With
        an artefact name, the PNG is also kept in the build folder's
        "screenshots" folder under that name. */
    juce::Image screenshot (const juce::String& artefactName = {});

    /** Runs xdotool on this screen; true when it succeeded. */
    bool xdotool (const std::vector<std::string>& arguments);

    XWindows& x() { return windows; }

    /** What the program's audio device played. */
    const AlsaCapture& audio() const { return capture; }

    /** The screen's display name (":N"). */
    juce::String display() const { return screen.display(); }

    /** Where the artefacts go. */
    static juce::File screenshotFolder();

private:
    juce::File outputFile (int start) const { return temp.file ("zelvo-output-" + juce::String (start) + ".txt"); }

    int starts = 0;
    TempFolder temp;
    AlsaCapture capture;
    VirtualScreen screen { screenWidth, screenHeight };
    XWindows windows;
};
} // namespace zelvo::test
