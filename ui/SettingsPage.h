#pragma once

#include "playback/Player.h"
#include "ui/Page.h"

#include <memory>

namespace zelvo
{
class Navigator;

/** The library's music folders and every user-facing setting, in one
    scrolling column under the header "Settings". */
class SettingsPage : public Page,
                     private Player::Listener
{
public:
    class Content;

    SettingsPage (Player& player, Navigator& navigator);
    ~SettingsPage() override;

    /** Re-reads the content; only while the page is showing. */
    void refresh() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    Content& getContent() noexcept { return *content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    // Player::Listener: the library's figures and folders, and the player's
    // own state (the status line, keylock), each re-read only while shown.
    void libraryChanged() override;
    void statusChanged() override;
    void optionsChanged() override;
    void sizeContent();

    Player& player;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE (SettingsPage)
};
} // namespace zelvo
