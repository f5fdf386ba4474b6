#pragma once

#include "ui/FontWeight.h"
#include "ui/Palette.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace zelvo
{
class ZelvoLookAndFeel;

/** The process-wide look: the dark and light palettes, which of them is
    current, the program's typefaces and the installed look-and-feel.
    Exists from initialise() to shutdown(); used on the message thread. */
class Theme
{
public:
    /** Creates the one Theme (dark), loads the embedded typefaces and
        installs the look-and-feel as the framework's default. */
    static void initialise();

    /** Uninstalls the look-and-feel and destroys the Theme. */
    static void shutdown();

    /** The one Theme; only valid between initialise() and shutdown(). */
    static Theme& get();

    /** True between initialise() and shutdown(); safe from any thread. */
    static bool exists() noexcept;

    ~Theme();

    /** Switches palettes and announces it on changes(); the same value
        again does nothing at all. */
    void setDark (bool shouldBeDark);
    bool isDark() const noexcept { return dark; }

    /** The current palette. */
    const Palette& palette() const noexcept { return dark ? darkPalette : lightPalette; }
    const Palette& getDarkPalette() const noexcept { return darkPalette; }
    const Palette& getLightPalette() const noexcept { return lightPalette; }

    /** Poppins of the given weight at the given height in pixels. */
    juce::Font font (float height, FontWeight weight) const;

    /** The icon font at the given height in pixels. */
    juce::Font iconFont (float height) const;

    /** Sends a change message whenever the current palette changes. */
    juce::ChangeBroadcaster& changes() noexcept { return *changeBroadcaster; }

    ZelvoLookAndFeel& getLookAndFeel() noexcept { return *lookAndFeel; }

    Theme (const Theme&) = delete;
    Theme& operator= (const Theme&) = delete;

private:
    Theme();
    void releaseMembers();

    bool dark = true;
    Palette darkPalette;
    Palette lightPalette;
    juce::Typeface::Ptr iconTypeface;
    std::unique_ptr<ZelvoLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::ChangeBroadcaster> changeBroadcaster;
};
} // namespace zelvo
