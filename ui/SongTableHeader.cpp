/*
 * Draws the sort header as one label and arrow per header entry, placed in the same column
 * rectangles as the rows and shifted right by the list's x, and hit-tests those same columns.
 * Columns of zero width, such as those a narrow table drops, are skipped in both, so their entries
 * can be neither hovered nor clicked.
 */
#include "ui/SongTableHeader.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
void SongTableHeader::paint (juce::Graphics& g, const SongTableLayout& layout, int x, int height, int currentSort, int hovered)
{
    const auto& theme = Theme::get();
    const auto& colours = theme.palette();
    const auto labelFont = theme.font (12.0f, FontWeight::Medium);
    const auto& entries = SongTableLayout::headerEntries();

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto column = layout[entry.column].withY (0).withHeight (height).translated (x, 0);
        if (column.getWidth() <= 0)
            continue;

        // An entry shows as sorted for either of its orders; the icon tells which: up for `first`,
        // down for `second`, neutral otherwise.
        const bool sorted = currentSort == (int) entry.first || currentSort == (int) entry.second;
        const auto colour = sorted ? colours.accent : (hovered == (int) i ? colours.text : colours.textDim);
        const auto icon = currentSort == (int) entry.first ? Icons::arrowUpward
                          : currentSort == (int) entry.second ? Icons::arrowDownward
                                                              : Icons::unfoldMore;

        // The label gets its text width plus 2 px, no more than the column.
        const auto labelWidth = juce::jmin (column.getWidth(), (int) std::ceil (labelFont.getStringWidthFloat (entry.label)) + 2);
        const bool leftAligned = entry.column == SongTableLayout::title || entry.column == SongTableLayout::artist
                                 || entry.column == SongTableLayout::album;
        // The icon takes up to 16 px after the label. For a 48 px column and a 30 px label it gets
        // 16, and a centred label starts at x + (48 − 30 − 16) / 2 = x + 1.
        const auto iconSpace = juce::jmin (16, juce::jmax (0, column.getWidth() - labelWidth));
        // Title, Artist and Album labels start at the column's left; the others centre label and
        // icon together.
        const auto labelX = leftAligned ? column.getX() : column.getX() + (column.getWidth() - labelWidth - iconSpace) / 2;

        g.setColour (colour);
        g.setFont (labelFont);
        g.drawText (entry.label, labelX, column.getY(), labelWidth, column.getHeight(), juce::Justification::centredLeft, false);

        if (iconSpace > 0)
        {
            const juce::Rectangle<float> iconArea ((float) (labelX + labelWidth), (float) column.getY(), (float) iconSpace, (float) column.getHeight());
            drawIcon (g, icon, iconArea.withSizeKeepingCentre (13.0f, 13.0f), colour);
        }
    }
}

int SongTableHeader::entryAt (const SongTableLayout& layout, int x, juce::Point<int> position)
{
    const auto& entries = SongTableLayout::headerEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto column = layout[entries[i].column].translated (x, 0);
        // Only x is tested; the caller checks that the point lies in the header strip.
        if (column.getWidth() > 0 && position.x >= column.getX() && position.x < column.getRight())
            return (int) i;
    }
    return -1;
}
} // namespace zelvo
