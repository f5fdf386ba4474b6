#pragma once

#include "core/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvo
{
/** One titled block of the settings page: the title in the accent colour,
    an optional description under it, then the controls that a subclass lays
    out in the column below. A section spans the page's whole width; its
    column keeps to the left margin and a readable width, so that every
    section lines up with the others. */
class SettingsSection : public juce::Component
{
public:
    SettingsSection (const juce::String& title, const juce::String& description);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getDescription() const noexcept { return description; }

    /** Where the title is painted, in the section's own coordinates. */
    juce::Rectangle<int> titleBounds() const noexcept { return titleArea; }

    /** Lays the controls out for that width; the height the section needs. */
    int heightFor (int width);

    /** Re-reads what the section shows; sections that show nothing that
        changes leave it as it is. */
    virtual void refresh() {}

    /** Called when the section's height changes by itself (not from a refresh). */
    std::function<void()> onHeightChanged;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int columnX = 40;
    static constexpr int maxColumnWidth = 720;
    static constexpr int titleTop = 24;
    static constexpr int rowHeight = 36;
    static constexpr int statusHeight = 20;

protected:
    /** Places the controls in `column`, whose top is where the body starts
        and whose height is unbounded; returns the bottom of the last one. */
    virtual int layOutBody (juce::Rectangle<int> column) = 0;

    /** Paints what lies between the controls (status lines, texts). */
    virtual void paintBody (juce::Graphics&) {}

    /** A column of items laid out top to bottom, each as tall and wide as it
        asks and none stretched. */
    static juce::FlexBox column();
    /** A row of items laid out left to right, at their own widths. */
    static juce::FlexBox row();

    /** An item `gapAbove` below the one before it in a column. */
    static juce::FlexItem item (juce::Component& component, int width, int height, int gapAbove = 0);
    /** Room for something painted, read back from the item's bounds after the layout. */
    static juce::FlexItem space (int width, int height, int gapAbove = 0);

    /** Lays `flex` out from the column's top; returns the bottom of its last item. */
    static int layOutColumn (juce::FlexBox& flex, juce::Rectangle<int> column);

    void addToggle (juce::ToggleButton& toggle, const juce::String& text, std::function<void (bool)> onToggle);
    static void setBooleanSetting (Settings& settings, const SettingKey& key, bool on);

    /** A grey line of text, as the page's status lines are. */
    static void paintStatusLine (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

    /** The width of the page's text lines for the width being laid out: the
        whole width inside the margins, wider than the column. */
    int textWidth() const noexcept { return lineWidth; }

    /** True while the section places its controls. */
    bool isLayingOut() const noexcept { return layingOut; }

private:
    juce::String title, description;
    juce::Rectangle<int> titleArea;
    int lineWidth = 0;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsSection)
};
} // namespace zelvo
