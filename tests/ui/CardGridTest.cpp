/*
 * Tests the card grid: how its layout turns a width into columns and into cell, art and
 * play-button rectangles, how the scrolling wrapper sizes the grid, what an empty grid draws, and
 * how mouse events reach a card's click or play callback. Tests build mouse events with mouseAt,
 * call the grid's handlers directly, and compare the results against rectangles from
 * CardGrid::Layout::forWidth for the same width.
 */
#include "PlayerWindowFixture.h"
#include "Rendering.h"
#include "ui/CardGrid.h"
#include "ui/Icons.h"
#include "ui/ScrollingCardGrid.h"

namespace zelvo
{
namespace
{
using CardGridTest = test::PlayerWindowTest;

TEST (CardGridLayout, ColumnsAndStepFollowTheWidth)
{
    struct Case
    {
        int width, columns, step;
    };
    const Case cases[] = {
        { 100, 1, 168 },  // narrower than one card: still one column
        { 400, 1, 168 },  // (400 - 46) / 186 = 1
        { 418, 2, 186 },  // two columns 18 px apart
        { 600, 2, 222 },  // a gap of 200 is too wide: the step is fixed at 222
        { 1000, 5, 192 }, // gap 96 / 4 = 24
        { 1280, 6, 209 }, // gap 208 / 5 = 41
    };

    for (const auto& c : cases)
    {
        const auto layout = CardGrid::Layout::forWidth (c.width);
        EXPECT_EQ (layout.columns, c.columns) << c.width;
        EXPECT_EQ (layout.step, c.step) << c.width;
    }

    const auto layout = CardGrid::Layout::forWidth (1000);
    // At 1000 px there are five columns 192 px apart and rows 220 px apart, so cell 6 is row 1,
    // column 1.
    EXPECT_EQ (layout.cell (0), juce::Rectangle<int> (32, 8, 168, 202));
    EXPECT_EQ (layout.cell (6), juce::Rectangle<int> (32 + 192, 228, 168, 202));
    // The art is inset 8 px from the cell's sides, starts at the cell's top and is 152 px square.
    EXPECT_EQ (CardGrid::Layout::art (layout.cell (0)), juce::Rectangle<int> (40, 8, 152, 152));
    // The play button is 36 px square with its bottom-right corner 10 px inside the art's: 40 +
    // 152 - 10 = 182 and 8 + 152 - 10 = 150.
    EXPECT_EQ (CardGrid::Layout::playButton (layout.cell (0)), juce::Rectangle<int> (146, 114, 36, 36));
}

TEST_F (CardGridTest, HeightCountsRowsAndTheScrollingGridFillsItsViewport)
{
    auto& p = start();
    ScrollingCardGrid scrolling (p);
    scrolling.setSize (1000, 500);

    std::vector<CardGrid::Card> cards (11);
    scrolling.setCards (cards);
    // 5 columns: 3 rows.
    EXPECT_EQ (scrolling.grid().heightForWidth (1000), 3 * 220 + 24);
    EXPECT_EQ (scrolling.grid().getHeight(), 684);
    // When the content is taller than the 500 px viewport, the grid is 12 px narrower than the
    // viewport.
    EXPECT_EQ (scrolling.grid().getWidth(), 1000 - 12);

    scrolling.setCards (std::vector<CardGrid::Card> (2));
    // Two cards need less room than the viewport, so the grid takes its full height and width.
    EXPECT_EQ (scrolling.grid().getHeight(), 500);
    EXPECT_EQ (scrolling.grid().getWidth(), 1000);
}

TEST_F (CardGridTest, AnEmptyGridSaysNothingHereYet)
{
    auto& p = start();
    CardGrid grid (p);
    grid.setSize (600, 300);

    const auto image = test::render (grid);
    const auto ink = test::inkBounds (image, 0.3f);
    // The message must be drawn in the upper part of the grid, centred across its 600 px width,
    // with at least one fully opaque textDim pixel.
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_LT (ink.getBottom(), 120);
    EXPECT_NEAR (ink.getCentreX(), 300, 3);
    bool solidTextDim = false;
    for (int y = ink.getY(); y < ink.getBottom(); ++y)
        for (int x = ink.getX(); x < ink.getRight(); ++x)
            solidTextDim = solidTextDim || (image.getPixelAt (x, y).getAlpha() == 255 && test::near (image.getPixelAt (x, y), palette().textDim));
    EXPECT_TRUE (solidTextDim);
}

// Builds a left or plain mouse event at a point in the component's own coordinates, using the main
// mouse source, a click count of one and the current time.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return { source, at.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
             juce::Time::getCurrentTime(), at.toFloat(), juce::Time::getCurrentTime(), 1, false };
}

TEST_F (CardGridTest, ClicksReachPlayOnlyInsideItsButtonAndOnlyWhenTheCardHasOne)
{
    auto& p = start();
    CardGrid grid (p);
    grid.setSize (1000, 500);

    int clicked = -1, played = -1;
    std::vector<CardGrid::Card> cards (2);
    cards[0].title = "With play";
    cards[0].onClick = [&] { clicked = 0; };
    cards[0].onPlay = [&] { played = 0; };
    cards[1].title = "Without play";
    cards[1].onClick = [&] { clicked = 1; };
    grid.setCards (cards);

    const auto layout = CardGrid::Layout::forWidth (1000);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    // A click inside the play button calls onPlay only.
    grid.mouseUp (mouseAt (grid, CardGrid::Layout::playButton (layout.cell (0)).getCentre(), left));
    EXPECT_EQ (played, 0);
    EXPECT_EQ (clicked, -1);

    // 50 px up and left of the cell's centre is on the card but outside its play button.
    grid.mouseUp (mouseAt (grid, layout.cell (0).getCentre().translated (-50, -50), left));
    EXPECT_EQ (clicked, 0);

    // The second card has no onPlay, so a click where its button would be goes to onClick.
    grid.mouseUp (mouseAt (grid, CardGrid::Layout::playButton (layout.cell (1)).getCentre(), left));
    EXPECT_EQ (clicked, 1);

    // Between cards and past the last one nothing happens.
    clicked = -1;
    // Cell 0 ends at x 200 and the next cell starts at 224, so x 202 is in the gap; cell 3 lies
    // past the two cards.
    grid.mouseUp (mouseAt (grid, { layout.cell (0).getRight() + 2, 50 }, left));
    grid.mouseUp (mouseAt (grid, layout.cell (3).getCentre(), left));
    EXPECT_EQ (clicked, -1);
}

TEST_F (CardGridTest, HoverDrawsThePlayButtonOnlyForCardsThatPlay)
{
    auto& p = start();
    CardGrid grid (p);
    grid.setSize (1000, 260);

    std::vector<CardGrid::Card> cards (2);
    cards[0].icon = Icons::album;
    cards[0].onPlay = [] {};
    cards[1].icon = Icons::album;
    grid.setCards (cards);
    const auto layout = CardGrid::Layout::forWidth (1000);

    for (int i = 0; i < 2; ++i)
    {
        grid.mouseMove (mouseAt (grid, layout.cell (i).getCentre(), {}));
        EXPECT_EQ (grid.hoveredCard(), i);
        const auto image = test::render (grid);
        const auto centre = CardGrid::Layout::playButton (layout.cell (i)).getCentre();
        // Sample the disc beside its glyph.
        const auto pixel = image.getPixelAt (centre.x - 14, centre.y);
        // Only the hovered card that has onPlay shows the accent disc.
        EXPECT_EQ (test::near (pixel, palette().accent, 10), i == 0) << test::hex (pixel);
    }

    // Leaving the grid clears the hover.
    grid.mouseExit (mouseAt (grid, { 0, 0 }, {}));
    EXPECT_EQ (grid.hoveredCard(), -1);
}
} // namespace
} // namespace zelvo
