#pragma once

#include "ui/KeyboardShortcuts.h"
#include "ui/MouseBackButton.h"
#include "ui/NavBar.h"
#include "ui/NavigationHistory.h"
#include "ui/Navigator.h"
#include "ui/Page.h"
#include "ui/PlayerBar.h"
#include "ui/StartPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace zelvo
{
class Player;

/** The content of the main window: the navigation bar on top, the player
    bar at the bottom, one page at a time in between. The program's Navigator; handles the window's keyboard
    shortcuts, the mouse's back button and files dropped from the desktop. */
class MainComponent : public juce::Component,
                      public Navigator,
                      public juce::DragAndDropContainer,
                      public juce::FileDragAndDropTarget,
                      private juce::ChangeListener,
                      private Player::Listener
{
public:
    explicit MainComponent (Player& player);
    ~MainComponent() override;

    // Navigator
    void navigate (const Route& route) override;
    void back() override;
    void editTags (juce::int64 songId) override;
    void editTagsOfSongs (const std::vector<juce::int64>& songIds) override;
    bool canEditTags() const override { return true; }
    void toggleMiniPlayer() override;
    bool canShow (PageId page) const override;
    bool canFindCover() const override { return true; }
    void findCover (juce::int64 songId) override;

    /** Installed by the main window: switches between it and the mini player. */
    std::function<void()> miniPlayerToggle;

    /** Runs what the start-page name asks for. */
    void applyStartPage (const StartPage& start);

    PageId currentPage() const noexcept { return current; }
    Page& page (PageId id) { return *pages[(size_t) id]; }
    const std::vector<Route>& history() const noexcept { return visited.entries(); }
    NavBar& navBar() noexcept { return bar; }
    PlayerBar& playerBar() noexcept { return controls; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void parentHierarchyChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void statusChanged() override;
    void perform (ShortcutAction action);

    Player& player;
    NavBar bar;
    PlayerBar controls;
    std::array<std::unique_ptr<Page>, pageCount> pages;
    NavigationHistory visited;
    PageId current = PageId::home;
    MouseBackButton backButton;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE (MainComponent)
};
} // namespace zelvo
