#pragma once

#include "playback/Player.h"
#include "ui/Page.h"
#include "ui/RefreshPacer.h"
#include "ui/ScrollingCardGrid.h"

namespace zelvo
{
/** A page of cards under a header, rebuilt only after the library changed:
    at once while the page shows, else when it is shown next. */
class GridPage : public Page, private Player::Listener
{
public:
    explicit GridPage (Player& player);
    ~GridPage() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    ScrollingCardGrid& cards() noexcept { return grid; }

protected:
    /** The cards for the library as it is now; the header follows them. */
    virtual std::vector<CardGrid::Card> makeCards() = 0;
    virtual juce::String title() const = 0;
    virtual juce::String subtitle() const = 0;

    Player& player;

private:
    void libraryChanged() override;

    ScrollingCardGrid grid;
    bool dirty = true;
    RefreshPacer pacer { [this] { refresh(); } };
};
} // namespace zelvo
