/*
 * Applies the listener's playback choices to the audio engine, the play queue, the song
 * transitions and the loudness levelling, and writes each one to the settings store as text.
 * restore reads every stored key back at start, replaces non-finite reals with the key's default,
 * and clamps volume and rate. Each setter applies its change first and then stores it. Booleans
 * are stored as "1" or "0" and reals with six decimals. The single-band and preset equaliser paths
 * both end in storeEqGains, so the gains text and a preset name are always written together.
 */
#include "playback/PlaybackOptions.h"

#include "core/Settings.h"
#include "playback/AudioEngine.h"

#include <cmath>

namespace zelvo
{
namespace
{
// The text form of every boolean this class writes to the settings.
juce::String flag (bool on)
{
    return on ? "1" : "0";
}

// Fixed six decimal places; a volume of 0.8 is stored as "0.800000".
juce::String sixDecimals (double value)
{
    return juce::String (value, 6);
}

/** A stored real, or the key's own default when the text gave no usable number. */
double finiteOrDefault (double value, const SettingKey& key)
{
    // Catches NaN and both infinities, so such a stored value reaches no component; the fallback
    // is the key's default text read as a double.
    return std::isfinite (value) ? value : juce::String (key.defaultValue).getDoubleValue();
}

// Used both when restoring and when setting, so every rate this class applies or stores lies
// between SpeedProcessor::minSpeed and maxSpeed.
double clampedRate (double rate)
{
    return juce::jlimit (SpeedProcessor::minSpeed, SpeedProcessor::maxSpeed, rate);
}
} // namespace

// Holds references only; the five objects must outlive this one.
PlaybackOptions::PlaybackOptions (Settings& store, AudioEngine& audioEngine, PlayQueue& playQueue,
                                  SongTransitions& songTransitions, LoudnessLevelling& loudnessLevelling)
    : settings (store), engine (audioEngine), queue (playQueue), transitions (songTransitions),
      levelling (loudnessLevelling)
{
}

// Only reads settings and pushes each value into its component; nothing is written back here. A
// stored volume of 1.7 is applied as gain 1.0.
void PlaybackOptions::restore()
{
    const auto volume = finiteOrDefault (settings.getDouble (settingKeys::playerVolume), settingKeys::playerVolume);
    engine.setGain ((float) juce::jlimit (0.0, 1.0, volume));
    engine.setMuted (settings.getBool (settingKeys::playerMuted));
    engine.speedProcessor().setSpeed (clampedRate (finiteOrDefault (settings.getDouble (settingKeys::playerRate), settingKeys::playerRate)));
    engine.speedProcessor().setKeylock (settings.getBool (settingKeys::playerKeylock));
    engine.equaliser().setEnabled (settings.getBool (settingKeys::eqEnabled));
    engine.equaliser().setGainsFromText (settings.get (settingKeys::eqGains));
    queue.setShuffle (settings.getBool (settingKeys::playerShuffle));
    // The stored number is the integer that cycleRepeat writes, turned back into a mode.
    queue.setRepeat (PlayQueue::repeatFromNumber (settings.getInt (settingKeys::playerRepeat)));

    // The transition choices are gathered into one struct and handed over in a single setChoices
    // call, as setTransitions does.
    SongTransitions::Choices choices;
    choices.gapless = settings.getBool (settingKeys::playerGapless);
    choices.crossfade = settings.getBool (settingKeys::playerCrossfade);
    choices.crossfadeSeconds = finiteOrDefault (settings.getDouble (settingKeys::playerCrossfadeSeconds),
                                                settingKeys::playerCrossfadeSeconds);
    choices.smart = settings.getBool (settingKeys::playerSmartTransitions);
    transitions.setChoices (choices);

    LoudnessLevelling::Choices levels;
    // modeFromText reads back the text that setLevelling writes with modeText.
    levels.mode = LoudnessLevelling::modeFromText (settings.get (settingKeys::playerLevelling));
    levels.reference = finiteOrDefault (settings.getDouble (settingKeys::playerLevellingReference),
                                        settingKeys::playerLevellingReference);
    levels.preamp = finiteOrDefault (settings.getDouble (settingKeys::playerPreamp), settingKeys::playerPreamp);
    levels.preferTags = settings.getBool (settingKeys::playerPreferGainTags);
    levels.peakProtection = settings.getBool (settingKeys::playerPeakProtection);
    levelling.setChoices (levels);
}

// Stores what levelling.choices() reports after setChoices rather than the argument, so whatever
// the levelling kept is what the next restore gets.
void PlaybackOptions::setLevelling (const LoudnessLevelling::Choices& choices)
{
    levelling.setChoices (choices);
    const auto& kept = levelling.choices();
    settings.set (settingKeys::playerLevelling, LoudnessLevelling::modeText (kept.mode));
    settings.set (settingKeys::playerLevellingReference, sixDecimals (kept.reference));
    settings.set (settingKeys::playerPreamp, sixDecimals (kept.preamp));
    settings.set (settingKeys::playerPreferGainTags, flag (kept.preferTags));
    settings.set (settingKeys::playerPeakProtection, flag (kept.peakProtection));
}

void PlaybackOptions::setTransitions (const SongTransitions::Choices& choices)
{
    // As with levelling, the kept choices, not the argument, are what get stored.
    transitions.setChoices (choices);
    const auto& kept = transitions.choices();
    settings.set (settingKeys::playerGapless, flag (kept.gapless));
    settings.set (settingKeys::playerCrossfade, flag (kept.crossfade));
    settings.set (settingKeys::playerCrossfadeSeconds, sixDecimals (kept.crossfadeSeconds));
    settings.set (settingKeys::playerSmartTransitions, flag (kept.smart));
}

void PlaybackOptions::setShuffle (bool on)
{
    queue.setShuffle (on);
    settings.set (settingKeys::playerShuffle, flag (on));
}

// Moves to the mode PlayQueue::following gives and stores it as its integer value, the form
// restore passes to repeatFromNumber.
void PlaybackOptions::cycleRepeat()
{
    queue.setRepeat (PlayQueue::following (queue.repeatMode()));
    settings.set (settingKeys::playerRepeat, juce::String ((int) queue.repeatMode()));
}

void PlaybackOptions::setVolume (double volume)
{
    // A NaN or infinite volume becomes 0.0, silence; anything else is clamped to 0..1, so 1.25 is
    // applied and stored as "1.000000".
    const auto clamped = juce::jlimit (0.0, 1.0, std::isfinite (volume) ? volume : 0.0);
    engine.setGain ((float) clamped);
    settings.set (settingKeys::playerVolume, sixDecimals (clamped));
}

void PlaybackOptions::setMuted (bool on)
{
    engine.setMuted (on);
    settings.set (settingKeys::playerMuted, flag (on));
}

void PlaybackOptions::setRate (double rate)
{
    // Unlike setVolume, a non-finite rate is ignored: both the engine's speed and the stored rate
    // stay as they were.
    if (! std::isfinite (rate))
        return;
    const auto clamped = clampedRate (rate);
    engine.speedProcessor().setSpeed (clamped);
    settings.set (settingKeys::playerRate, sixDecimals (clamped));
}

void PlaybackOptions::setKeylock (bool on)
{
    engine.speedProcessor().setKeylock (on);
    settings.set (settingKeys::playerKeylock, flag (on));
}

void PlaybackOptions::setEqGain (int band, float dB)
{
    engine.equaliser().setGain (band, dB);
    // A band set by hand no longer follows a preset, so "Custom" is stored as the preset name next
    // to the gains.
    storeEqGains ("Custom");
}

void PlaybackOptions::setEqEnabled (bool on)
{
    engine.equaliser().setEnabled (on);
    settings.set (settingKeys::eqEnabled, flag (on));
}

bool PlaybackOptions::applyEqPreset (const juce::String& name)
{
    const auto* preset = Equaliser::findPreset (name);
    if (preset == nullptr)
        return false;

    // Bands are set one by one through the same setGain that setEqGain uses; the settings are
    // written once, after the last band.
    for (int band = 0; band < Equaliser::numBands; ++band)
        engine.equaliser().setGain (band, preset->gains[(size_t) band]);

    storeEqGains (name);
    return true;
}

// Stores the equaliser's gains as text, the form restore hands to setGainsFromText, plus the
// preset name; the enabled flag is stored separately by setEqEnabled.
void PlaybackOptions::storeEqGains (const juce::String& presetName)
{
    settings.set (settingKeys::eqGains, engine.equaliser().gainsText());
    settings.set (settingKeys::eqPreset, presetName);
}
} // namespace zelvo
