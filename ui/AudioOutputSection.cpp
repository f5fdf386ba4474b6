#include "ui/AudioOutputSection.h"

#include "playback/Player.h"

namespace zelvo
{
namespace
{
// Room kept for the selector before it has measured itself, and at least
// that much after, so the page below does not jump while it fills in.
constexpr int selectorFallbackHeight = 160;
// The selector indents its own controls; it starts this far left of the column.
constexpr int selectorIndent = 16;
} // namespace

AudioOutputSection::AudioOutputSection (Player& playerToUse)
    : SettingsSection ("Audio output", "Output device and buffer size. Smaller buffers respond faster; larger ones are safer on a busy machine."),
      player (playerToUse)
{
    // Stereo output only, and the buffer size shown, so the choice that
    // matters for playback is all there is to make.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (player.engine().deviceManager(), 0, 0, 2, 2,
                                                                      false, false, true, false);
    selector->addComponentListener (this);
    addAndMakeVisible (*selector);
    player.engine().deviceManager().addChangeListener (this);
}

AudioOutputSection::~AudioOutputSection()
{
    alive.clear();
    player.engine().deviceManager().removeChangeListener (this);
    selector->removeComponentListener (this);
}

int AudioOutputSection::layOutBody (juce::Rectangle<int> area)
{
    const auto wide = area.withX (area.getX() - selectorIndent).withWidth (area.getWidth() + selectorIndent);
    // The selector gives itself the height its controls need for the width.
    const int before = selector->getHeight() > 0 ? selector->getHeight() : selectorFallbackHeight;
    selector->setBounds (wide.withHeight (before));
    const int taken = juce::jmax (selector->getHeight(), 1);

    auto flex = column();
    flex.items.add (item (*selector, wide.getWidth(), taken));
    flex.items.add (space (0, juce::jmax (0, selectorFallbackHeight - taken)));
    return layOutColumn (flex, wide);
}

void AudioOutputSection::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == selector.get() && wasResized && ! isLayingOut() && onHeightChanged != nullptr)
        LivenessFlag::post (alive.share(), [this] {
            if (onHeightChanged != nullptr)
                onHeightChanged();
        });
}

void AudioOutputSection::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A new device or buffer size counts from now on, not only from the
    // next clean exit.
    auto& settings = player.settings();
    const auto state = player.engine().deviceState();
    if (state.isNotEmpty() && state != settings.get (settingKeys::audioDevice))
        settings.set (settingKeys::audioDevice, state);
}
} // namespace zelvo
