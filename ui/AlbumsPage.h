#pragma once

#include "ui/GridPage.h"

namespace zelvo
{
class Navigator;

/** One card per album of the library. */
class AlbumsPage : public GridPage
{
public:
    AlbumsPage (Player& player, Navigator& navigator);

protected:
    std::vector<CardGrid::Card> makeCards() override;
    juce::String title() const override { return "Albums"; }
    juce::String subtitle() const override;

private:
    Navigator& navigator;
    int count = 0;
};
} // namespace zelvo
