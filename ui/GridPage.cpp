/*
 * Rebuilds the card grid only when marked dirty by a library change, so showing the page again
 * costs nothing when nothing changed.
 */
#include "ui/GridPage.h"

#include "playback/Player.h"

namespace zelvo
{
GridPage::GridPage (Player& p) : player (p), grid (p)
{
    addAndMakeVisible (grid);
    player.addListener (this);
}

GridPage::~GridPage()
{
    player.removeListener (this);
}

void GridPage::refresh()
{
    // Drops a paced request still waiting, so this refresh is not repeated by it.
    pacer.cancel();
    if (dirty)
    {
        grid.setCards (makeCards());
        dirty = false;
    }
    repaint();
}

void GridPage::libraryChanged()
{
    // Only marks the grid stale while hidden; the next refresh rebuilds it.
    dirty = true;
    if (isShowing())
        pacer.request();
}

void GridPage::paint (juce::Graphics& g)
{
    paintHeader (g, title(), subtitle());
}

void GridPage::resized()
{
    grid.setBounds (layoutHeader (getLocalBounds(), {}));
}
} // namespace zelvo
