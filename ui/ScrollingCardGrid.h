#pragma once

#include "ui/CardGrid.h"

namespace zelvo
{
/** A card grid in a vertically scrolling viewport; the grid is as wide as
    the visible area and at least as high. */
class ScrollingCardGrid : public juce::Component
{
public:
    explicit ScrollingCardGrid (Player& player);

    void setCards (std::vector<CardGrid::Card> cards);
    CardGrid& grid() noexcept { return cardGrid; }
    juce::Viewport& viewport() noexcept { return view; }

    void resized() override;

private:
    void layoutGrid();

    juce::Viewport view;
    CardGrid cardGrid;
};
} // namespace zelvo
