#pragma once

#include "ui/Page.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace zelvo
{
class Navigator;
class Player;

/** Page 9: the library's music folders and every user-facing setting, in
    one scrolling column under the header "Settings". */
class SettingsPage : public Page,
                     private juce::ChangeListener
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
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sizeContent();

    Player& player;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE (SettingsPage)
};
} // namespace zelvo
