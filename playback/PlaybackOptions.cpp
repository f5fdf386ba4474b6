#include "playback/PlaybackOptions.h"

#include "app/Settings.h"
#include "playback/AudioEngine.h"

#include <cmath>

namespace zelvo
{
namespace
{
juce::String flag (bool on)
{
    return on ? "1" : "0";
}

juce::String sixDecimals (double value)
{
    return juce::String (value, 6);
}

double clampedRate (double rate)
{
    return juce::jlimit (SpeedProcessor::minSpeed, SpeedProcessor::maxSpeed, rate);
}
} // namespace

PlaybackOptions::PlaybackOptions (Settings& store, AudioEngine& audioEngine, PlayQueue& playQueue)
    : settings (store), engine (audioEngine), queue (playQueue)
{
}

void PlaybackOptions::restore()
{
    const auto volume = settings.getDouble ("player.volume", 0.8);
    engine.setGain ((float) juce::jlimit (0.0, 1.0, std::isfinite (volume) ? volume : 0.8));
    engine.setMuted (settings.getBool ("player.muted", false));
    const auto rate = settings.getDouble ("player.rate", 1.0);
    engine.speedProcessor().setSpeed (clampedRate (std::isfinite (rate) ? rate : 1.0));
    engine.speedProcessor().setKeylock (settings.getBool ("player.keylock", true));
    engine.equaliser().setEnabled (settings.getBool ("eq.enabled", true));
    engine.equaliser().setGainsFromText (settings.get ("eq.gains"));
    queue.setShuffle (settings.getBool ("player.shuffle", false));
    queue.setRepeat (PlayQueue::repeatFromNumber (settings.getInt ("player.repeat", 0)));
}

void PlaybackOptions::setShuffle (bool on)
{
    queue.setShuffle (on);
    settings.set ("player.shuffle", flag (on));
}

void PlaybackOptions::cycleRepeat()
{
    queue.setRepeat (PlayQueue::following (queue.repeatMode()));
    settings.set ("player.repeat", juce::String ((int) queue.repeatMode()));
}

void PlaybackOptions::setVolume (double volume)
{
    const auto clamped = juce::jlimit (0.0, 1.0, std::isfinite (volume) ? volume : 0.0);
    engine.setGain ((float) clamped);
    settings.set ("player.volume", sixDecimals (clamped));
}

void PlaybackOptions::setMuted (bool on)
{
    engine.setMuted (on);
    settings.set ("player.muted", flag (on));
}

void PlaybackOptions::setRate (double rate)
{
    if (! std::isfinite (rate))
        return;
    const auto clamped = clampedRate (rate);
    engine.speedProcessor().setSpeed (clamped);
    settings.set ("player.rate", sixDecimals (clamped));
}

void PlaybackOptions::setKeylock (bool on)
{
    engine.speedProcessor().setKeylock (on);
    settings.set ("player.keylock", flag (on));
}

void PlaybackOptions::setEqGain (int band, float dB)
{
    engine.equaliser().setGain (band, dB);
    storeEqGains ("Custom");
}

void PlaybackOptions::setEqEnabled (bool on)
{
    engine.equaliser().setEnabled (on);
    settings.set ("eq.enabled", flag (on));
}

bool PlaybackOptions::applyEqPreset (const juce::String& name)
{
    const auto* preset = Equaliser::findPreset (name);
    if (preset == nullptr)
        return false;

    for (int band = 0; band < Equaliser::numBands; ++band)
        engine.equaliser().setGain (band, preset->gains[(size_t) band]);

    storeEqGains (name);
    return true;
}

void PlaybackOptions::storeEqGains (const juce::String& presetName)
{
    settings.set ("eq.gains", engine.equaliser().gainsText());
    settings.set ("eq.preset", presetName);
}
} // namespace zelvo
