/*
 * Lays out and paints a grid of cards and turns mouse input into card actions. Layout::forWidth
 * fixes the column count and horizontal step for a width. cell, art and playButton derive each
 * rectangle from these, and cardAt inverts them for hit tests. paint draws only the rows inside
 * the clip, using cover art from the artwork cache or an icon on a filled shape, and any cache
 * change repaints the grid. The hovered index drives the dark overlay and the play button, and
 * mouseUp runs the card's menu, play or click action.
 */
#include "ui/CardGrid.h"

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int leftMargin = 32;
constexpr int topMargin = 8;
constexpr int artSide = 152;
constexpr int playSide = 36;
} // namespace

CardGrid::Layout CardGrid::Layout::forWidth (int width)
{
    Layout layout;
    // Each column takes 186 pixels after 46 are set aside, with at least one column; width 800
    // gives 754 / 186 = 4 columns.
    layout.columns = juce::jmax (1, (width - 46) / 186);

    // Width 800 with 4 columns leaves 800 - 672 - 64 = 64 spare, a gap of 64 / 3 = 21 and a step
    // of 168 + 21 = 189.
    const auto spare = width - layout.columns * cellWidth - 64;
    // A single column has no gaps to share, so its step is cellWidth.
    const auto gap = layout.columns >= 2 ? spare / (layout.columns - 1) : 0;
    // Very wide gaps would spread a few cards over the whole page.
    layout.step = gap < 55 ? cellWidth + gap : 222;
    return layout;
}

juce::Rectangle<int> CardGrid::Layout::cell (int index) const
{
    // Row-major order: with 4 columns and step 189, index 5 is row 1, column 1, at x 221 and y
    // 228.
    return { (index % columns) * step + leftMargin, (index / columns) * rowStep + topMargin, cellWidth, cellHeight };
}

juce::Rectangle<int> CardGrid::Layout::art (juce::Rectangle<int> cell)
{
    return { cell.getX() + 8, cell.getY(), artSide, artSide };
}

juce::Rectangle<int> CardGrid::Layout::playButton (juce::Rectangle<int> cell)
{
    // The button lies inside the 152-pixel art square, 10 pixels in from its right and bottom
    // edges.
    return { cell.getX() + 114, cell.getY() + 106, playSide, playSide };
}

CardGrid::CardGrid (Player& p) : player (p)
{
    player.artworkCache().addChangeListener (this);
}

CardGrid::~CardGrid()
{
    player.artworkCache().removeChangeListener (this);
}

void CardGrid::setCards (std::vector<Card> cards)
{
    cardList = std::move (cards);
    // The old hover index could point past the end of the new list, so it is cleared.
    hovered = -1;
    repaint();
}

int CardGrid::heightForWidth (int width) const
{
    const auto columns = Layout::forWidth (width).columns;
    // Rows round up, plus 24 pixels below; an empty list gives 0 rows and a height of 24.
    const auto rows = ((int) cardList.size() + columns - 1) / columns;
    return rows * rowStep + 24;
}

int CardGrid::cardAt (juce::Point<int> position) const
{
    const auto layout = Layout::forWidth (getWidth());
    // Points in the top or left margin are rejected here, because the divisions below truncate
    // toward zero and would put them in row or column 0.
    if (position.y < topMargin || position.x < leftMargin)
        return -1;

    const auto row = (position.y - topMargin) / rowStep;
    const auto column = (position.x - leftMargin) / layout.step;
    if (column >= layout.columns)
        return -1;

    const auto index = row * layout.columns + column;
    // Row and column come from steps that include the gaps, so the contains test rejects points
    // between cells or below a cell's 202 pixels.
    if (index >= (int) cardList.size() || ! layout.cell (index).contains (position))
        return -1;
    return index;
}

void CardGrid::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();

    if (cardList.empty())
    {
        g.setColour (theme.palette().textDim);
        g.setFont (theme.font (14.0f, FontWeight::Regular));
        g.drawText ("Nothing here yet", getLocalBounds().withHeight (120), juce::Justification::centred, false);
        return;
    }

    // Only the rows inside the clip: a grid of thousands of albums paints a screenful.
    const auto layout = Layout::forWidth (getWidth());
    const auto clip = g.getClipBounds();
    const auto firstRow = juce::jmax (0, (clip.getY() - topMargin) / rowStep);
    const auto lastRow = (clip.getBottom() - topMargin) / rowStep;

    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = 0; column < layout.columns; ++column)
        {
            const auto index = row * layout.columns + column;
            if (index >= (int) cardList.size())
                return;
            const auto cell = layout.cell (index);
            if (cell.intersects (clip))
                paintCard (g, cardList[(size_t) index], cell, index == hovered);
        }
}

void CardGrid::paintCard (juce::Graphics& g, const Card& card, juce::Rectangle<int> cell, bool isHovered)
{
    const auto& theme = Theme::get();
    const auto& colours = theme.palette();
    const auto art = Layout::art (cell).toFloat();
    // A radius of 76, half the 152-pixel art side, turns the rounded square into a circle.
    const auto radius = card.round ? 76.0f : 10.0f;

    juce::Image image;
    if (card.artSongId != 0)
        if (const auto song = player.library().songById (card.artSongId))
            image = player.artworkCache().get (song->id, song->path, ArtworkCache::Size::small);

    juce::Path shape;
    shape.addRoundedRectangle (art, radius);

    if (image.isValid())
    {
        // Saving the state makes the clip to the rounded shape end with this block.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.drawImage (image, art, juce::RectanglePlacement::fillDestination);
    }
    else
    {
        g.setColour (colours.pressed);
        g.fillPath (shape);
        drawIcon (g, card.icon, art.withSizeKeepingCentre (56.0f, 56.0f), colours.textDim);
    }

    if (isHovered)
    {
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillPath (shape);

        if (card.onPlay != nullptr)
        {
            const auto button = Layout::playButton (cell).toFloat();
            g.setColour (colours.accent);
            g.fillEllipse (button);
            drawIcon (g, Icons::playArrow, button.withSizeKeepingCentre (22.0f, 22.0f), colours.onAccent);
        }
    }

    const auto justification = card.round ? juce::Justification::centred : juce::Justification::centredLeft;
    const auto titleTop = (int) art.getBottom() + 8;
    // Band heights are capped by what is left of the cell and never go below zero; the title
    // starts 160 below the cell top and gets 20 pixels, and the subtitle starts at 180 and gets
    // 18.
    const auto titleBand = juce::Rectangle<int> (cell.getX(), titleTop, cellWidth, juce::jmax (0, juce::jmin (20, cell.getBottom() - titleTop)));
    g.setColour (isHovered ? colours.accent : colours.text);
    g.setFont (theme.font (14.0f, FontWeight::Medium));
    g.drawText (card.title, titleBand, justification, true);

    const auto subtitleTop = titleBand.getBottom();
    const auto subtitleBand = juce::Rectangle<int> (cell.getX(), subtitleTop, cellWidth, juce::jmax (0, juce::jmin (18, cell.getBottom() - subtitleTop)));
    g.setColour (colours.textDim);
    g.setFont (theme.font (12.0f, FontWeight::Regular));
    g.drawText (card.subtitle, subtitleBand, justification, true);
}

void CardGrid::setHovered (int index)
{
    if (index == hovered)
        return;

    const auto layout = Layout::forWidth (getWidth());
    // Only the old and the new cells are repainted, not the whole grid.
    if (hovered >= 0)
        repaint (layout.cell (hovered));
    hovered = index;
    if (hovered >= 0)
        repaint (layout.cell (hovered));

    setMouseCursor (hovered >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CardGrid::mouseMove (const juce::MouseEvent& e)
{
    setHovered (cardAt (e.getPosition()));
}

void CardGrid::mouseExit (const juce::MouseEvent&)
{
    setHovered (-1);
}

void CardGrid::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const auto index = cardAt (e.getPosition());
    if (index < 0)
        return;

    // The card's action may replace the cards; work on a copy.
    const auto card = cardList[(size_t) index];

    // A popup-menu click only shows the card's menu, if it has one; it never runs the click or
    // play action.
    if (e.mods.isPopupMenu())
    {
        if (card.onMenu == nullptr)
            return;
        juce::PopupMenu menu;
        card.onMenu (menu);
        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition());
        return;
    }

    // A mouse-up carries the button that was released.
    if (! e.mods.isLeftButtonDown())
        return;

    const auto cell = Layout::forWidth (getWidth()).cell (index);
    // A release on the play button area runs onPlay alone; anywhere else on the card, onClick
    // runs.
    if (card.onPlay != nullptr && Layout::playButton (cell).contains (e.getPosition()))
        card.onPlay();
    else if (card.onClick != nullptr)
        card.onClick();
}

void CardGrid::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Covers that arrive late replace their placeholders because any cache change repaints
    // everything.
    repaint();
}
} // namespace zelvo
