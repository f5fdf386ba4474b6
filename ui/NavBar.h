#pragma once

#include "ui/Route.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zelvo
{
class Navigator;

/** The strip along the top of the main window: one item per list page,
    Settings (and Import CD while a disc drive exists) at the right end, and
    the player's status line in between. Narrow windows show icons only, with
    the labels as tooltips. */
class NavBar : public juce::Component,
               public juce::TooltipClient,
               private juce::Timer
{
public:
    struct Item
    {
        PageId page;
        int icon;
        juce::String label;
    };

    static constexpr int itemCount = 11;

    /** The items in the order they are laid out. */
    static const std::array<Item, itemCount>& items();

    /** Where everything goes in a bar of the given size. */
    struct Layout
    {
        bool compact = false;
        std::array<juce::Rectangle<int>, itemCount> itemBounds;
        juce::Rectangle<int> statusArea;
    };

    static Layout layoutFor (int width, int height, bool withCdDrive);

    /** The status line is read from the function whenever the bar paints. */
    NavBar (Navigator& navigator, std::function<juce::String()> statusMessage);
    ~NavBar() override;

    /** Highlights the item of that page. */
    void setSelected (PageId page);
    PageId getSelected() const noexcept { return selected; }

    bool isCompact() const noexcept { return layout.compact; }
    bool hasCdDriveItem() const noexcept { return hasCdDrive; }
    juce::Rectangle<int> getItemBounds (PageId page) const;

    /** Answers whether an optical drive is present; asked every 3 s. */
    std::function<bool()> driveProbe;

    /** Asks driveProbe now and relays out when the answer changed. */
    void checkDrives();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

    /** The tooltip over that point: the item's label in compact mode only. */
    juce::String tooltipAt (juce::Point<int> position) const;

private:
    void timerCallback() override;
    int itemAt (juce::Point<int> position) const;
    void setHovered (int index);

    Navigator& navigator;
    std::function<juce::String()> statusMessage;
    PageId selected = PageId::home;
    int hovered = -1;
    bool hasCdDrive = false;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE (NavBar)
};
} // namespace zelvo
