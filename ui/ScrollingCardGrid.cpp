/*
 * Holds a CardGrid in a viewport that scrolls vertically only, and resizes the grid whenever the
 * cards or the bounds change.
 */
#include "ui/ScrollingCardGrid.h"

namespace zelvo
{
ScrollingCardGrid::ScrollingCardGrid (Player& player) : cardGrid (player)
{
    view.setScrollBarsShown (true, false);
    view.setScrollBarThickness (12);
    // false: the viewport does not own the grid, which is a member of this component.
    view.setViewedComponent (&cardGrid, false);
    addAndMakeVisible (view);
}

void ScrollingCardGrid::setCards (std::vector<CardGrid::Card> cards)
{
    cardGrid.setCards (std::move (cards));
    layoutGrid();
}

void ScrollingCardGrid::resized()
{
    view.setBounds (getLocalBounds());
    layoutGrid();
}

void ScrollingCardGrid::layoutGrid()
{
    // The scroll bar takes its width only when the cards need scrolling.
    auto width = view.getWidth();
    // For an 800 by 600 view whose cards need 900 pixels at full width, the grid is made 788 wide
    // and as tall as it needs at that width, but never shorter than 600.
    if (cardGrid.heightForWidth (width) > view.getHeight())
        width -= view.getScrollBarThickness();
    cardGrid.setSize (juce::jmax (0, width), juce::jmax (cardGrid.heightForWidth (width), view.getHeight()));
}
} // namespace zelvo
