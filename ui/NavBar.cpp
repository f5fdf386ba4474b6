/*
 * Lays out and draws the top navigation bar from a fixed table of pages. layoutFor is a pure
 * function of width, height and whether a CD drive is present. It places most items from the left
 * margin and Settings and Import CD from the right, switching to 48 px icon-only pills when labels
 * would not fit. A 3 s timer re-probes the drives and lays out again when the answer changes.
 * Hover, clicks and compact-mode tooltips all find their item through itemAt on the stored layout.
 */
#include "ui/NavBar.h"

#include "cd/DiscDrives.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr float labelHeight = 14.5f;
constexpr int itemHeight = 40;
constexpr int gap = 4;
constexpr int margin = 16;

bool isRightGroup (PageId page)
{
    return page == PageId::settings || page == PageId::importCd;
}

bool anyOpticalDrive()
{
    return discDrives::anyAvailable();
}
} // namespace

const std::array<NavBar::Item, NavBar::itemCount>& NavBar::items()
{
    static const std::array<Item, itemCount> all { {
        { PageId::home, Icons::home, "Home" },
        { PageId::search, Icons::search, "Search" },
        { PageId::songs, Icons::musicNote, "Songs" },
        { PageId::playlists, Icons::queueMusic, "Playlists" },
        { PageId::artists, Icons::people, "Artists" },
        { PageId::albums, Icons::album, "Albums" },
        { PageId::queue, Icons::playlistPlay, "Queue" },
        { PageId::lyrics, Icons::lyrics, "Lyrics" },
        { PageId::equaliser, Icons::equalizer, "Equaliser" },
        { PageId::importCd, Icons::fileDownload, "Import CD" },
        { PageId::settings, Icons::settings, "Settings" },
    } };
    return all;
}

NavBar::Layout NavBar::layoutFor (int width, int height, bool withCdDrive)
{
    const auto font = Theme::get().font (labelHeight, FontWeight::Medium);
    const auto& all = items();

    std::array<int, itemCount> labelWidths {};
    // The requirement starts at 32 and adds label width plus 60 for each shown item. For example,
    // labels totalling 500 px over ten shown items need 1132, and the bar is compact below a width
    // of 1292.
    int needed = 32;
    for (size_t i = 0; i < all.size(); ++i)
    {
        labelWidths[i] = (int) std::ceil (font.getStringWidthFloat (all[i].label));
        if (all[i].page != PageId::importCd || withCdDrive)
            needed += labelWidths[i] + 60;
    }

    Layout result;
    result.compact = width < needed + 160;

    // This centres the 40 px items vertically: a 56 px bar puts them at y 8.
    const int y = (height - itemHeight) / 2;
    // The full width is label plus 56: the icon starts 14 px in, the label 28 px after it, which
    // leaves 14 px after the label.
    auto widthOf = [&] (size_t i) { return result.compact ? 48 : labelWidths[i] + 56; };

    int left = margin;
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (isRightGroup (all[i].page))
            continue;
        result.itemBounds[i] = { left, y, widthOf (i), itemHeight };
        left += widthOf (i) + gap;
    }

    int right = width - margin;
    // Settings is placed first, so it ends up rightmost with Import CD to its left.
    for (const auto page : { PageId::settings, PageId::importCd })
    {
        const auto i = (size_t) std::distance (all.begin(), std::find_if (all.begin(), all.end(),
                                                                          [page] (const Item& item) { return item.page == page; }));
        // Without a drive, Import CD keeps empty bounds, which paint skips and itemAt never
        // matches.
        if (page == PageId::importCd && ! withCdDrive)
            continue;
        result.itemBounds[i] = { right - widthOf (i), y, widthOf (i), itemHeight };
        right -= widthOf (i) + gap;
    }

    // The status area spans the gap between the two groups, 12 px in from each. jmax stops it from
    // getting a negative width when the groups overlap.
    result.statusArea = juce::Rectangle<int>::leftTopRightBottom (left + 12, 0, juce::jmax (left + 12, right - 12), height);
    return result;
}

NavBar::NavBar (Navigator& nav, std::function<juce::String()> status)
    : driveProbe (anyOpticalDrive), navigator (nav), statusMessage (std::move (status))
{
    // The drive is probed once here so that the first layout is right, then again every 3 s.
    hasCdDrive = driveProbe();
    startTimer (3000);
}

NavBar::~NavBar() = default;

void NavBar::setSelected (PageId page)
{
    if (selected == page)
        return;
    selected = page;
    repaint();
}

juce::Rectangle<int> NavBar::getItemBounds (PageId page) const
{
    const auto& all = items();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].page == page)
            return layout.itemBounds[i];
    return {};
}

void NavBar::checkDrives()
{
    // A missing probe counts as no drive.
    const bool present = driveProbe != nullptr && driveProbe();
    if (present == hasCdDrive)
        return;

    hasCdDrive = present;
    // resized recomputes the whole layout, since Import CD appearing or disappearing shifts the
    // status area and can change compact mode.
    resized();
    repaint();
}

void NavBar::timerCallback()
{
    checkDrives();
}

void NavBar::resized()
{
    layout = layoutFor (getWidth(), getHeight(), hasCdDrive);
    // Items may have moved under a still mouse, so the hover is found again.
    hovered = itemAt (getMouseXYRelative());
}

void NavBar::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const auto& all = items();

    g.fillAll (palette.surface);

    for (size_t i = 0; i < all.size(); ++i)
    {
        const auto bounds = layout.itemBounds[i];
        if (bounds.isEmpty())
            continue;

        const bool isSelected = all[i].page == selected;
        const auto pill = bounds.toFloat();
        if (isSelected)
        {
            g.setColour (palette.accent.withAlpha (theme.isDark() ? 0.22f : 0.18f));
            g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
        }
        else if ((int) i == hovered)
        {
            g.setColour (palette.text.withAlpha (0.06f));
            g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
        }

        const auto colour = isSelected ? palette.accent : palette.text.withAlpha (0.9f);
        // In a 48 px compact pill, x + 14 already centres the 20 px icon (14 + 20 + 14).
        const int iconX = bounds.getWidth() < 48 ? bounds.getCentreX() - 10 : bounds.getX() + 14;
        drawIcon (g, all[i].icon, { (float) iconX, (float) bounds.getCentreY() - 10.0f, 20.0f, 20.0f }, colour);

        if (! layout.compact)
        {
            g.setColour (colour);
            g.setFont (theme.font (labelHeight, isSelected ? FontWeight::Medium : FontWeight::Regular));
            g.drawText (all[i].label, bounds.withLeft (iconX + 28), juce::Justification::centredLeft, false);
        }
    }

    const auto status = statusMessage != nullptr ? statusMessage() : juce::String();
    // The status is drawn only with more than 60 px to spare, so it is dropped rather than
    // squeezed.
    if (status.isNotEmpty() && layout.statusArea.getWidth() > 60)
    {
        g.setColour (palette.textDim);
        g.setFont (theme.font (11.5f, FontWeight::Regular));
        g.drawText (status, layout.statusArea, juce::Justification::centredRight, true);
    }
}

int NavBar::itemAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < layout.itemBounds.size(); ++i)
        if (layout.itemBounds[i].contains (position))
            return (int) i;
    return -1;
}

void NavBar::setHovered (int index)
{
    // The cursor is set on every move, while a repaint happens only when the hovered item changes.
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (index == hovered)
        return;
    hovered = index;
    repaint();
}

void NavBar::mouseMove (const juce::MouseEvent& e)
{
    setHovered (itemAt (e.getPosition()));
}

void NavBar::mouseExit (const juce::MouseEvent&)
{
    setHovered (-1);
}

void NavBar::mouseUp (const juce::MouseEvent& e)
{
    const auto index = itemAt (e.getPosition());
    // The item is chosen where the button is released.
    if (index >= 0)
        navigator.navigate ({ items()[(size_t) index].page });
}

juce::String NavBar::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String NavBar::tooltipAt (juce::Point<int> position) const
{
    // In the full layout labels are visible, so there is no tooltip.
    if (! layout.compact)
        return {};

    const auto index = itemAt (position);
    return index >= 0 ? items()[(size_t) index].label : juce::String();
}
} // namespace zelvo
