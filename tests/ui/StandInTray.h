#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

struct _XDisplay;

namespace zelvo::test
{
/** A system tray for an X screen, reduced to what a tray does for an icon:
    owns the tray selection and shows the icon window that asks to dock. */
class StandInTray
{
public:
    explicit StandInTray (const juce::String& displayName);
    ~StandInTray();

    StandInTray (const StandInTray&) = delete;
    StandInTray& operator= (const StandInTray&) = delete;

    bool isRunning() const noexcept { return tray != 0; }

    /** Waits for an icon to ask to dock, docks it and returns its window. */
    std::optional<unsigned long> waitForIcon (int timeoutMs);

    /** Where a docked icon is put on the screen (the program may still move it). */
    juce::Rectangle<int> iconArea() const { return { 1560, 8, 24, 24 }; }

private:
    ::_XDisplay* display = nullptr;
    unsigned long tray = 0;
};
} // namespace zelvo::test
