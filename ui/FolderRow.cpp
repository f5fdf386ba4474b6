/*
 * Paints one library folder row: a rounded field with a folder icon and the path, and a remove
 * button at the right end that forwards to onRemove. Whether the folder exists is checked on the
 * file system at every paint.
 */
#include "ui/FolderRow.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
FolderRow::FolderRow (const juce::String& pathToShow)
    : path (pathToShow), remove (Icons::close, "Remove this folder from the library")
{
    remove.onClick = [this] {
        // Pressing remove before onRemove is set does nothing.
        if (onRemove != nullptr)
            onRemove();
    };
    addAndMakeVisible (remove);
}

juce::String FolderRow::textFor (const juce::String& path)
{
    // Anything that is not an existing directory, including a missing path or a plain file, gets
    // the "(not connected)" mark.
    return juce::File (path).isDirectory() ? path : path + "  (not connected)";
}

void FolderRow::resized()
{
    juce::FlexBox flex;
    flex.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    flex.alignItems = juce::FlexBox::AlignItems::center;
    // A 32-pixel square button pushed to the right edge, kept 2 pixels from it by its right
    // margin.
    flex.items.add (juce::FlexItem (remove).withWidth (32.0f).withHeight (32.0f).withMargin ({ 0.0f, 2.0f, 0.0f, 0.0f }));
    flex.performLayout (getLocalBounds());
}

void FolderRow::paint (juce::Graphics& g)
{
    const auto& look = Theme::get();
    const auto& colours = look.palette();
    const auto area = getLocalBounds();

    g.setColour (colours.field);
    g.fillRoundedRectangle (area.toFloat(), 8.0f);

    g.setColour (colours.textDim);
    g.setFont (look.iconFont (18.0f));
    g.drawText (juce::String::charToString ((juce::juce_wchar) Icons::folder), juce::Rectangle<int> (9, 9, 18, area.getHeight() - 18),
                juce::Justification::centred, false);

    g.setColour (juce::File (path).isDirectory() ? colours.text : colours.textDim);
    g.setFont (look.font (13.5f, FontWeight::Regular));
    // Inset 40 on both sides, clearing the icon on the left and the 32-pixel button on the right;
    // long paths are shortened with an ellipsis.
    g.drawText (textFor (path), area.reduced (40, 0), juce::Justification::centredLeft, true);
}
} // namespace zelvo
