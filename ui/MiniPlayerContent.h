#pragma once

#include "ui/MiniPlayer.h"
#include "ui/PillButton.h"

namespace zelvo
{
/** What the mini player window shows: the current song's title and artist,
    and the way back to the full window. */
class MiniPlayer::Content : public juce::Component,
                            private juce::ChangeListener
{
public:
    Content (Player& player, std::function<void()> onBack);
    ~Content() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    Player& player;
    PillButton backButton;
    juce::Rectangle<int> titleArea, artistArea;

    JUCE_DECLARE_NON_COPYABLE (Content)
};
} // namespace zelvo
