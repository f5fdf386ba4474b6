#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zelvo
{
class Player;

/** Cards in rows: cover art (or a placeholder glyph), a title and a subtitle,
    a play button under the mouse and a menu on right-click. Repaints when the
    artwork cache brings a cover. */
class CardGrid : public juce::Component, private juce::ChangeListener
{
public:
    struct Card
    {
        juce::String title;
        juce::String subtitle;
        juce::int64 artSongId = 0; // song whose cover is shown; 0 for none
        int icon = 0;              // glyph drawn when there is no art
        bool round = false;        // artist cards: circular art, centred texts
        std::function<void()> onClick;
        std::function<void()> onPlay; // when set, hovering shows a play button
        std::function<void (juce::PopupMenu&)> onMenu;
    };

    static constexpr int cellWidth = 168;
    static constexpr int cellHeight = 202;
    static constexpr int rowStep = 220;

    /** Where cards go in a grid of a given width. */
    struct Layout
    {
        int columns = 1;
        int step = cellWidth;

        static Layout forWidth (int width);
        juce::Rectangle<int> cell (int index) const;
        static juce::Rectangle<int> art (juce::Rectangle<int> cell);
        static juce::Rectangle<int> playButton (juce::Rectangle<int> cell);
    };

    explicit CardGrid (Player& player);
    ~CardGrid() override;

    /** Replaces the cards, clears the hover and repaints. */
    void setCards (std::vector<Card> cards);
    const std::vector<Card>& cards() const noexcept { return cardList; }

    /** The height that shows every card at this width. */
    int heightForWidth (int width) const;

    int hoveredCard() const noexcept { return hovered; }
    /** The card under a point of this component, or -1. */
    int cardAt (juce::Point<int> position) const;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paintCard (juce::Graphics& g, const Card& card, juce::Rectangle<int> cell, bool isHovered);
    void setHovered (int index);

    Player& player;
    std::vector<Card> cardList;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE (CardGrid)
};
} // namespace zelvo
