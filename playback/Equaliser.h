#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace zelvo
{
/** The ten-band graphic equaliser of the render path: one peaking filter
    (Q = 1) per band, run at the device rate on at most two channels.

    Gains and the on/off switch are written by the message thread and picked up
    by the render thread at the next block; everything else belongs to the
    render thread (prepare and process run under the engine's lock). */
class Equaliser
{
public:
    static constexpr int numBands = 10;
    static constexpr float minGainDb = -12.0f;
    static constexpr float maxGainDb = 12.0f;

    using Gains = std::array<float, numBands>;

    /** Band centre frequencies in Hz, 32 Hz ... 16 kHz. */
    static constexpr std::array<double, numBands> bandFrequencies {
        32.0, 64.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0
    };

    struct Preset
    {
        juce::String name;
        Gains gains;
    };

    /** Biquad coefficients normalised so that a0 = 1. */
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    Equaliser();

    /** Ignored unless 0 <= band < numBands or when dB is not a number;
        otherwise stores dB limited to -12 ... +12. */
    void setGain (int band, float dB);
    float gain (int band) const;
    Gains gains() const;

    void setEnabled (bool on);
    bool isEnabled() const;

    /** Render thread: adopts the rate and restarts every band from silence at
        its current target gain. */
    void prepare (double newSampleRate);
    double sampleRate() const noexcept { return rate; }

    /** Render thread: filters the first two channels of the block in place.
        Allocates nothing; bands at 0 dB cost nothing. */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** The ten target gains, one decimal each, joined by ",". */
    juce::String gainsText() const;

    /** Reads the text form back: the first ten comma-separated values go to
        setGain; bands whose value is missing or unreadable keep their gain. */
    void setGainsFromText (const juce::String& text);

    /** Magnitude in dB at `frequency` of an equaliser with these gains, as the
        running filter at `sampleRate` would have it; never below -100. Uses
        only its arguments, so any thread may call it. */
    static float responseDb (const Gains& gains, double frequency, double sampleRate);

    /** The fixed preset table, in menu order. */
    static const std::vector<Preset>& presets();

    /** The preset with exactly this name, or null. */
    static const Preset* findPreset (const juce::String& name);

    /** Peaking filter (Q = 1) for one band, designed in double precision and
        rounded to float. Centres above 0.49 x the rate are pulled down to it. */
    static Coefficients peakingCoefficients (double sampleRate, double centreHz, float gainDb);

private:
    void setBand (int band, float gainDb);

    double rate = 48000.0;
    std::array<std::atomic<float>, numBands> targetGain;
    std::atomic<bool> enabled { true };

    std::array<float, numBands> appliedGain {};
    std::array<Coefficients, numBands> coefficients {};
    // z1, z2 per band and channel.
    std::array<std::array<std::array<float, 2>, 2>, numBands> state {};
};
} // namespace zelvo
