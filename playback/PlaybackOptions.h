#pragma once

#include "playback/LoudnessLevelling.h"
#include "playback/PlayQueue.h"
#include "playback/SongTransitions.h"

#include <juce_core/juce_core.h>

namespace zelvo
{
class AudioEngine;
class Settings;

/** The listener's choices that shape playback (volume, mute, speed, keylock,
    equaliser, shuffle, repeat, the transitions between songs and volume levelling): applied to the engine and the queue, and
    kept in the settings so that the next run starts the same way. Message
    thread only. */
class PlaybackOptions
{
public:
    PlaybackOptions (Settings& settings, AudioEngine& engine, PlayQueue& queue, SongTransitions& transitions,
                     LoudnessLevelling& levelling);

    /** Puts the saved choices back into the engine and the queue. */
    void restore();

    void setShuffle (bool on);
    void cycleRepeat();
    void setVolume (double volume);
    void setMuted (bool on);
    void setRate (double rate);
    void setKeylock (bool on);
    void setEqGain (int band, float dB);
    void setEqEnabled (bool on);
    /** Sets every band from the named preset; false (and nothing changed) for an unknown name. */
    bool applyEqPreset (const juce::String& name);
    void setTransitions (const SongTransitions::Choices& choices);
    void setLevelling (const LoudnessLevelling::Choices& choices);

private:
    void storeEqGains (const juce::String& presetName);

    Settings& settings;
    AudioEngine& engine;
    PlayQueue& queue;
    SongTransitions& transitions;
    LoudnessLevelling& levelling;
};
} // namespace zelvo
