/*
 * Checks how Page::layoutHeader splits an area into a header and what lies below it, and where it
 * places the header's controls. HeaderPage only re-exposes the two protected members so that the
 * tests can call them.
 */
#include "ThemedTest.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"

namespace zelvo
{
namespace
{
using PageHeader = test::ThemedTest;

struct HeaderPage : Page
{
    using Page::getTitleArea;
    using Page::layoutHeader;
};

TEST_F (PageHeader, ControlsLineUpFromTheRightByKind)
{
    HeaderPage page;
    PillButton play ("Play", Icons::playArrow);
    PillButton shuffle ("Shuffle and Play", Icons::shuffle);
    juce::ComboBox unsized, narrow;
    narrow.setSize (100, 30);
    juce::TextEditor wide;
    wide.setSize (220, 30);
    IconButton favourite (Icons::favoriteBorder, "Favourite artist");
    IconButton hidden (Icons::close, "Hidden");
    for (juce::Component* c : std::initializer_list<juce::Component*> { &play, &shuffle, &unsized, &narrow, &wide, &favourite })
        c->setVisible (true);

    const auto below = page.layoutHeader ({ 10, 20, 1200, 700 }, { &favourite, &wide, &hidden, &narrow, &unsized, &play, &shuffle });

    // The header takes 76 px: 20 + 76 = 96 and 700 - 76 = 624. The title area sits 32 px in from
    // each side and 16 px down.
    EXPECT_EQ (below, juce::Rectangle<int> (10, 96, 1200, 624));
    EXPECT_EQ (page.getTitleArea(), juce::Rectangle<int> (42, 36, 1136, 60));

    // Right to left, 8 px apart, 36 high and centred on the title area.
    struct Expected
    {
        juce::Component* control;
        int width;
    };
    const Expected order[] = { { &shuffle, shuffle.idealWidth() }, { &play, play.idealWidth() }, { &unsized, 170 },
                               { &narrow, 150 }, { &wide, 220 }, { &favourite, 36 } };
    // 1178 is the title area's right edge (42 + 1136), and y 48 centres 36 px on it (36 + 30 -
    // 18).
    int right = 1178;
    for (const auto& [control, width] : order)
    {
        EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (right - width, 48, width, 36)) << control->getName();
        right -= width + 8;
    }
    // It was never made visible, so it gets no bounds.
    EXPECT_TRUE (hidden.getBounds().isEmpty());
}

TEST_F (PageHeader, ALowPageGivesTheHeaderAllItHasAndNothingBelow)
{
    HeaderPage page;
    // 10 px is less than the 76 px header, so nothing is left below and the title area has no
    // size.
    const auto below = page.layoutHeader ({ 0, 0, 50, 10 }, {});
    EXPECT_TRUE (below.isEmpty());
    EXPECT_EQ (page.getTitleArea().getHeight(), 0);
    EXPECT_EQ (page.getTitleArea().getWidth(), 0);
}
} // namespace
} // namespace zelvo
