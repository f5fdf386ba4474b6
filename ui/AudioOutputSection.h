#pragma once

#include "core/LivenessFlag.h"
#include "ui/SettingsSection.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace zelvo
{
class Player;

/** "Audio output": JUCE's device selector, kept to stereo output and the
    buffer size. A change of device counts at once, not from the next exit. */
class AudioOutputSection : public SettingsSection,
                           private juce::ChangeListener,
                           private juce::ComponentListener
{
public:
    explicit AudioOutputSection (Player& player);
    ~AudioOutputSection() override;

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return *selector; }

protected:
    int layOutBody (juce::Rectangle<int> column) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;

    Player& player;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    LivenessFlag alive;
};
} // namespace zelvo
