/*
 * Gives every settings section a shared frame. heightFor sets the title rectangle and text width
 * for a given width, hands the body column to the subclass's layOutBody and returns the height it
 * reports. resized runs heightFor again at the section's own width unless a layout is already
 * under way; isLayingOut lets subclasses see that state. paint draws the title, the optional
 * description and then the subclass's paintBody. Static helpers build columns and rows whose items
 * never stretch, and measure how far a laid-out column reaches.
 */
#include "ui/SettingsSection.h"

#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int titleHeight = 30;
constexpr int descriptionOffset = 28;
constexpr int descriptionHeight = 24;
// Where the first control starts below the title's top, under the title
// alone or under its description too.
constexpr int bodyOffset = 38;
constexpr int bodyOffsetUnderDescription = 58;
// Laid out in a column this tall, nothing ever has to shrink.
constexpr float unboundedHeight = 100000.0f;
} // namespace

SettingsSection::SettingsSection (const juce::String& titleToShow, const juce::String& descriptionToShow)
    : title (titleToShow), description (descriptionToShow)
{
}

int SettingsSection::heightFor (int width)
{
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    // Column width: the width inside both margins, capped at maxColumnWidth. A width of 1000 gives
    // min (920, 720) = 720; a width of 60 gives 0.
    const int m = juce::jmax (0, juce::jmin (width - 2 * columnX, maxColumnWidth));
    titleArea = { columnX, titleTop, m, titleHeight };
    // Text lines are not capped, so a width of 1000 gives 920.
    lineWidth = juce::jmax (0, width - 2 * columnX);
    // The body starts at 24 + 38 = 62, or at 24 + 58 = 82 under a description.
    const int bodyTop = titleTop + (description.isEmpty() ? bodyOffset : bodyOffsetUnderDescription);
    // Laying out is cheap and only moves children; the next resized() lays
    // them out again for the width the section is given.
    return layOutBody ({ columnX, bodyTop, m, (int) unboundedHeight });
}

void SettingsSection::resized()
{
    // Skipped while heightFor runs, since its own moving of children could otherwise lay the
    // section out again inside itself.
    if (! layingOut)
        heightFor (getWidth());
}

void SettingsSection::paint (juce::Graphics& g)
{
    const auto& look = Theme::get();
    const auto& colours = look.palette();

    g.setColour (colours.accent);
    g.setFont (look.font (18.0f, FontWeight::Medium));
    g.drawText (title, titleArea, juce::Justification::centredLeft, true);

    if (description.isNotEmpty())
    {
        g.setColour (colours.textDim);
        g.setFont (look.font (12.5f, FontWeight::Regular));
        // Up to two lines in a box 24 high starting 28 below the title's top; with a minimum scale
        // of 1.0 the text is never squashed to fit.
        g.drawFittedText (description, titleArea.withY (titleArea.getY() + descriptionOffset).withHeight (descriptionHeight),
                          juce::Justification::topLeft, 2, 1.0f);
    }

    paintBody (g);
}

juce::FlexBox SettingsSection::column()
{
    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::column;
    flex.flexWrap = juce::FlexBox::Wrap::noWrap;
    flex.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    flex.alignItems = juce::FlexBox::AlignItems::flexStart;
    flex.alignContent = juce::FlexBox::AlignContent::flexStart;
    return flex;
}

juce::FlexBox SettingsSection::row()
{
    auto flex = column();
    flex.flexDirection = juce::FlexBox::Direction::row;
    return flex;
}

juce::FlexItem SettingsSection::item (juce::Component& component, int width, int height, int gapAbove)
{
    // Fixed size, no grow or shrink; the gap is a top margin, so it only separates items in a
    // column.
    return juce::FlexItem (component).withWidth ((float) width).withHeight ((float) height)
        .withMargin (juce::FlexItem::Margin ((float) gapAbove, 0.0f, 0.0f, 0.0f)).withFlex (0.0f, 0.0f);
}

juce::FlexItem SettingsSection::space (int width, int height, int gapAbove)
{
    // An item with no component only reserves room; its currentBounds are read back after the
    // layout.
    return juce::FlexItem ((float) width, (float) height)
        .withMargin (juce::FlexItem::Margin ((float) gapAbove, 0.0f, 0.0f, 0.0f)).withFlex (0.0f, 0.0f);
}

int SettingsSection::layOutColumn (juce::FlexBox& flex, juce::Rectangle<int> area)
{
    // An unbounded height keeps every item at its asked size. The result is the lowest item bottom
    // plus its bottom margin, never above the area's top: items ending at 150 and 200 give 200,
    // and an empty box gives the area's y.
    flex.performLayout (area.toFloat().withHeight (unboundedHeight));
    float bottom = (float) area.getY();
    for (const auto& laidOut : flex.items)
        bottom = juce::jmax (bottom, laidOut.currentBounds.getBottom() + laidOut.margin.bottom);
    return juce::roundToInt (bottom);
}

void SettingsSection::addToggle (juce::ToggleButton& toggle, const juce::String& text, std::function<void (bool)> onToggle)
{
    toggle.setButtonText (text);
    // The callback gets the toggle's state after the click.
    toggle.onClick = [&toggle, onToggle = std::move (onToggle)] { onToggle (toggle.getToggleState()); };
    addAndMakeVisible (toggle);
}

void SettingsSection::setBooleanSetting (Settings& settings, const SettingKey& key, bool on)
{
    // Booleans are stored as "1" or "0".
    settings.set (key, on ? "1" : "0");
}

void SettingsSection::paintStatusLine (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    const auto& look = Theme::get();
    g.setColour (look.palette().textDim);
    g.setFont (look.font (12.5f, FontWeight::Regular));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}
} // namespace zelvo
