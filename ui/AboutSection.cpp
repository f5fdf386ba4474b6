/*
 * A settings section that shows a headline with the name and version, a body text set from
 * outside, and a button that opens the folder holding the library database. layOutBody places the
 * three in a column and keeps the two text rectangles, which paintBody then draws into. Layout
 * must therefore run before painting for the text to show.
 */
#include "ui/AboutSection.h"

#include "playback/Player.h"
#include "ui/FileManager.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int headlineHeight = 22;
constexpr int textHeight = 80;
constexpr int textLines = 5;
} // namespace

AboutSection::AboutSection (Player& playerToUse) : SettingsSection ("About", {}), player (playerToUse)
{
    dataFolder.setTooltip ("Show the folder holding the library database, covers and log");
    dataFolder.onClick = [this] {
        const auto folder = player.files().database.getParentDirectory();
        // The folder opens later, on the network pool. The shared flag tells the callback whether
        // this section still exists before it reports a failure through player.
        const auto flag = alive.share();
        FileManager::showFolder (player.networkPool(), folder, [this, flag] (FileManager::Outcome outcome) {
            if (flag->load() && outcome == FileManager::Outcome::failed)
                player.setStatusMessage ("Couldn't open the data folder");
        });
    };
    addAndMakeVisible (dataFolder);
}

juce::String AboutSection::headline()
{
    return juce::String ("ZELVO ") + JUCE_APPLICATION_VERSION_STRING + " (native)";
}

void AboutSection::setText (const juce::String& newText)
{
    // Only a real change repaints, and then only the text rectangle.
    if (newText != text)
    {
        text = newText;
        repaint (textArea);
    }
}

int AboutSection::layOutBody (juce::Rectangle<int> area)
{
    auto flex = column();
    flex.items.add (space (textWidth(), headlineHeight));
    flex.items.add (space (textWidth(), textHeight, 2));
    flex.items.add (item (dataFolder, dataFolder.idealWidth(), 34, 12));

    const int bottom = layOutColumn (flex, area);
    // The first two items are empty spaces, so their laid-out bounds become the rectangles that
    // paintBody draws into.
    headlineArea = flex.items[0].currentBounds.toNearestInt();
    textArea = flex.items[1].currentBounds.toNearestInt();
    return bottom;
}

void AboutSection::paintBody (juce::Graphics& g)
{
    const auto& look = Theme::get();
    const auto& colours = look.palette();

    g.setColour (colours.text);
    g.setFont (look.font (14.0f, FontWeight::Medium));
    g.drawText (headline(), headlineArea, juce::Justification::centredLeft, true);

    g.setColour (colours.textDim);
    g.setFont (look.font (12.5f, FontWeight::Regular));
    // At most five lines. A minimum horizontal scale of 1.0 means the text is never squeezed to
    // fit.
    g.drawFittedText (text, textArea, juce::Justification::topLeft, textLines, 1.0f);
}
} // namespace zelvo
