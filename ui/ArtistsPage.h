#pragma once

#include "ui/GridPage.h"

namespace zelvo
{
class Navigator;

/** One round card per artist of the library. */
class ArtistsPage : public GridPage
{
public:
    ArtistsPage (Player& player, Navigator& navigator);

protected:
    std::vector<CardGrid::Card> makeCards() override;
    juce::String title() const override { return "Artists"; }
    juce::String subtitle() const override;

private:
    Navigator& navigator;
    int count = 0;
};
} // namespace zelvo
