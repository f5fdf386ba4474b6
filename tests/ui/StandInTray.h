#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

namespace zelvo::test
{
/** A system tray for an X screen, reduced to what a tray does for an icon:
    owns the tray selection and, as told, shows the icon window that asks to
    dock. */
class StandInTray
{
public:
    enum class Behaviour
    {
        shows,   // maps the icon where it is, at a usual icon size
        embeds,  // takes the icon into a window of its own, sized from the icon's size hints (1 px without them)
        ignores, // takes the request and does nothing: a tray that cannot embed the icon
    };

    explicit StandInTray (const juce::String& displayName, Behaviour behaviour = Behaviour::shows);
    ~StandInTray();

    StandInTray (const StandInTray&) = delete;
    StandInTray& operator= (const StandInTray&) = delete;

    bool isRunning() const noexcept { return tray != 0; }

    /** Waits for an icon to ask to dock, docks it as the behaviour says and
        returns its window. */
    std::optional<unsigned long> waitForIcon (int timeoutMs);

    /** Where a docked icon is put on the screen (the program may still move it). */
    juce::Rectangle<int> iconArea() const { return { 1560, 8, 24, 24 }; }

private:
    void embed (unsigned long icon);

    ::_XDisplay* display = nullptr;
    unsigned long tray = 0;
    unsigned long socket = 0;
    Behaviour behaviour;
};
} // namespace zelvo::test
