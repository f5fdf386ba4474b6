/*
 * Checks NavBar's static layout rule, and a live NavBar wired to a RecordingNavigator. The checks
 * cover when the bar turns compact, where the list items, the optional Import CD item, Settings
 * and the status area go, tooltips in compact mode, the page a click navigates to, and the CD item
 * following driveProbe.
 */
#include "RecordingNavigator.h"
#include "ThemedTest.h"
#include "ui/NavBar.h"
#include "ui/Navigator.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::RecordingNavigator;

class NavBarTest : public test::ThemedTest
{
protected:
    int labelWidth (const juce::String& label) const
    {
        // Measures a label in the 14.5 medium theme font, rounded up to whole pixels.
        return (int) std::ceil (theme().font (14.5f, FontWeight::Medium).getStringWidthFloat (label));
    }

    // 32 + every shown item's label width + 60, plus the 160 the bar keeps free.
    int widestCompactWidth (bool withCdDrive) const
    {
        // Example: with two shown items of label widths 40 and 50, needed is 32 + 100 + 110 = 242.
        // The widest width that is still compact is 242 + 160 − 1 = 401, so 402 is the first width
        // with full labels.
        int needed = 32;
        for (const auto& item : NavBar::items())
            if (item.page != PageId::importCd || withCdDrive)
                needed += labelWidth (item.label) + 60;
        return needed + 160 - 1;
    }

    RecordingNavigator navigator;
};

TEST_F (NavBarTest, TurnsCompactExactlyWhenTheLabelsDoNotFit)
{
    for (const bool withCdDrive : { false, true })
    {
        const auto limit = widestCompactWidth (withCdDrive);
        // At the limit the bar is compact, and one pixel wider it is not. Both cases are checked
        // with and without the CD item.
        EXPECT_TRUE (NavBar::layoutFor (limit, 56, withCdDrive).compact) << withCdDrive;
        EXPECT_FALSE (NavBar::layoutFor (limit + 1, 56, withCdDrive).compact) << withCdDrive;
    }
    // The Import CD item needs room of its own.
    EXPECT_TRUE (NavBar::layoutFor (widestCompactWidth (false) + 1, 56, true).compact);
}

TEST_F (NavBarTest, PlacesListItemsLeftAndSettingsRight)
{
    const auto& items = NavBar::items();
    for (const bool compact : { false, true })
    {
        // 900 is narrow enough for compact mode and 1900 is wide enough for full labels, when the
        // CD item is shown.
        const int width = compact ? 900 : 1900;
        const auto layout = NavBar::layoutFor (width, 56, true);
        ASSERT_EQ (layout.compact, compact);

        // Items start 16 from the left. Each one sits 8 down with height 40 in the 56-high bar,
        // with a 4-pixel gap between items. Compact items are 48 wide, and full ones are the label
        // width plus 56.
        int x = 16;
        for (size_t i = 0; i < 9; ++i) // Home ... Equaliser
        {
            const auto& bounds = layout.itemBounds[i];
            const int expectedWidth = compact ? 48 : labelWidth (items[i].label) + 56;
            EXPECT_EQ (bounds, juce::Rectangle<int> (x, 8, expectedWidth, 40)) << items[i].label;
            x += expectedWidth + 4;
        }

        // Index 9 is the CD item and index 10 is Settings. Settings ends 16 from the right edge,
        // and the CD item ends 4 before it.
        const auto settings = layout.itemBounds[10];
        const auto cd = layout.itemBounds[9];
        EXPECT_EQ (settings.getRight(), width - 16);
        EXPECT_EQ (cd.getRight(), settings.getX() - 4);
        // The status area fills the space between the last list item and the CD item, with 12
        // pixels of padding each side, and takes the bar's full height.
        EXPECT_EQ (layout.statusArea.getX(), x + 12);
        EXPECT_EQ (layout.statusArea.getRight(), cd.getX() - 4 - 12);
        EXPECT_EQ (layout.statusArea.getHeight(), 56);
    }

    const auto withoutDrive = NavBar::layoutFor (1900, 56, false);
    EXPECT_TRUE (withoutDrive.itemBounds[9].isEmpty());
    // Without a drive, the CD item is empty and the status area reaches up to Settings.
    EXPECT_EQ (withoutDrive.statusArea.getRight(), withoutDrive.itemBounds[10].getX() - 4 - 12);
}

TEST_F (NavBarTest, CompactItemsCarryTheirLabelAsTooltip)
{
    NavBar bar (navigator, [] { return juce::String(); });

    bar.setBounds (0, 0, 1900, 56);
    ASSERT_FALSE (bar.isCompact());
    // With full labels shown, no item needs a tooltip.
    EXPECT_EQ (bar.tooltipAt (bar.getItemBounds (PageId::lyrics).getCentre()), juce::String());

    bar.setBounds (0, 0, 700, 56);
    ASSERT_TRUE (bar.isCompact());
    for (const auto& item : NavBar::items())
    {
        // The CD item is skipped, because without a drive it has no bounds here.
        if (item.page == PageId::importCd)
            continue;
        EXPECT_EQ (bar.tooltipAt (bar.getItemBounds (item.page).getCentre()), item.label);
    }

    // Between the items there is nothing to explain.
    EXPECT_EQ (bar.tooltipAt (bar.getItemBounds (PageId::home).getTopLeft().translated (-8, 0)), juce::String());
}

TEST_F (NavBarTest, AClickNavigatesToTheItemsPage)
{
    NavBar bar (navigator, [] { return juce::String(); });
    bar.setBounds (0, 0, 1400, 56);

    const auto target = bar.getItemBounds (PageId::lyrics).getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Builds a mouse-up at the centre of the lyrics item with one click and no modifiers, then
    // passes it straight to mouseUp.
    const juce::MouseEvent up (source, target, {}, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                               juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                               &bar, &bar, juce::Time::getCurrentTime(), target, juce::Time::getCurrentTime(), 1, false);
    bar.mouseUp (up);

    // The click navigates exactly once, to the item's own page.
    ASSERT_EQ (navigator.routes.size(), 1u);
    EXPECT_EQ (navigator.routes[0], Route { PageId::lyrics });
}

TEST_F (NavBarTest, TheImportCdItemFollowsTheDrives)
{
    NavBar bar (navigator, [] { return juce::String(); });
    bar.setBounds (0, 0, 1900, 56);
    // The bar starts with no drive, so the CD item has empty bounds.
    EXPECT_FALSE (bar.hasCdDriveItem());
    EXPECT_TRUE (bar.getItemBounds (PageId::importCd).isEmpty());

    bool drive = true;
    // The probe is replaced with a flag, and checkDrives reads it again to add or remove the item.
    bar.driveProbe = [&] { return drive; };
    bar.checkDrives();
    EXPECT_TRUE (bar.hasCdDriveItem());
    EXPECT_EQ (bar.getItemBounds (PageId::importCd).getRight(), bar.getItemBounds (PageId::settings).getX() - 4);

    drive = false;
    bar.checkDrives();
    EXPECT_TRUE (bar.getItemBounds (PageId::importCd).isEmpty());
}
} // namespace
} // namespace zelvo
