/*
 * Tests a ten-band equaliser by its public calls: gain clamping, filter coefficients against fixed
 * reference values, the running filter's measured response against what `responseDb` reports, and
 * how filter state behaves when a band returns from 0 dB or the whole equaliser is switched off
 * and back on. It also covers which channels are filtered, allocation-free processing, the preset
 * table and the comma-separated text form of the gains. Helpers set gains first, then call
 * `prepare`, then feed audio through `run`, which splits it into device-sized blocks.
 * `measuredGainDb` compares sine amplitudes before and after filtering, so each response check
 * rests on real audio rather than on the formulas.
 */
#include "playback/Equaliser.h"

#include "AllocationCounter.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
// Largest block `run` hands to `process`; the last block of an input is shorter when the length is
// not a multiple of it.
constexpr int blockSize = 512;

// An unknown name fails the current test through `EXPECT_NE` but still returns flat gains, so the
// rest of the test runs instead of reading through a null pointer.
Equaliser::Gains presetGains (const char* name)
{
    const auto* preset = Equaliser::findPreset (name);
    EXPECT_NE (preset, nullptr) << name;
    return preset != nullptr ? preset->gains : Equaliser::Gains {};
}

// Goes through `setGain` band by band, so presets get the same clamping and checks as any other
// caller.
void setGains (Equaliser& eq, const Equaliser::Gains& gains)
{
    for (int band = 0; band < Equaliser::numBands; ++band)
        eq.setGain (band, gains[(size_t) band]);
}

/** Runs `input` through the equaliser in device-sized blocks on two channels
    and returns the left channel. */
std::vector<float> run (Equaliser& eq, const std::vector<float>& input)
{
    // One buffer serves every block; `process` is told how many samples are valid, so the stale
    // tail past `n` in a short last block is never read back.
    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<float> output (input.size());

    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        // For example, a 1000-sample input gives blocks of 512 and then 1000 - 512 = 488.
        const int n = (int) std::min<size_t> (blockSize, input.size() - start);
        // Both channels get the same samples, so the left channel alone stands for what the
        // equaliser did.
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + start, n);
        eq.process (buffer, 0, n);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + n, output.begin() + (long) start);
    }
    return output;
}

// Length truncates `seconds * sampleRate`: 1.5 s at 44100 Hz gives 66150 samples.
std::vector<float> sine (double frequency, double sampleRate, double seconds, float amplitude = 0.25f)
{
    std::vector<float> x ((size_t) (seconds * sampleRate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate);
    return x;
}

/** Gain of the running filter at one frequency, in dB, measured on a sine
    after the filters have settled. */
double measuredGainDb (const Equaliser::Gains& gains, double frequency, double sampleRate)
{
    Equaliser eq;
    setGains (eq, gains);
    // Gains are set before `prepare`, the order every test here uses.
    eq.prepare (sampleRate);

    const auto input = sine (frequency, sampleRate, 1.5);
    const auto output = run (eq, input);
    // One second, that is `sampleRate` samples, is dropped from both signals, so of the 1.5 s sine
    // the last half second is measured.
    const auto settled = (size_t) sampleRate; // the 32 Hz band rings for a few hundred ms
    const std::vector<float> in (input.begin() + (long) settled, input.end());
    const std::vector<float> out (output.begin() + (long) settled, output.end());

    // Output amplitude over input amplitude at the tone's frequency, in dB: a ratio of 2 reads as
    // about 6.02 dB.
    return 20.0 * std::log10 (test::amplitudeAt (out, frequency, sampleRate)
                              / test::amplitudeAt (in, frequency, sampleRate));
}

// Gains are clamped to ±12 dB, so 20 reads back as 12 and -30 as -12. Indices 10 and -1 and a NaN
// gain leave every band at 0, and reading band 10 returns 0 rather than failing.
TEST (EqualiserTest, SetGainClampsAndIgnoresWhatIsNotABandOrNumber)
{
    Equaliser eq;
    eq.setGain (3, 20.0f);
    eq.setGain (4, -30.0f);
    eq.setGain (5, 2.5f);
    eq.setGain (10, 5.0f);
    eq.setGain (-1, 5.0f);
    eq.setGain (6, std::nanf (""));

    EXPECT_EQ (eq.gain (3), 12.0f);
    EXPECT_EQ (eq.gain (4), -12.0f);
    EXPECT_EQ (eq.gain (5), 2.5f);
    EXPECT_EQ (eq.gain (6), 0.0f);
    EXPECT_EQ (eq.gain (10), 0.0f);
    for (int band : { 0, 1, 2, 7, 8, 9 })
        EXPECT_EQ (eq.gain (band), 0.0f) << band;
}

// Checks `b0`, `b1`, `b2` and `a2` to 1e-7, and requires `a1` to equal `b1` exactly, as in the
// peaking filter where both terms are the same expression. The third case asks for a 16 kHz centre
// at a rate whose Nyquist frequency is 11025 Hz.
TEST (EqualiserTest, BandCoefficientsFollowTheCookbookPeakingFilter)
{
    // Reference values worked out separately in double precision.
    struct Case
    {
        double rate, centre;
        float gain;
        double b0, b1, b2, a2;
    };

    const Case cases[] = {
        { 48000.0, 1000.0, 6.0f, 1.04395309, -1.89532072, 0.867722285, 0.911675372 },
        { 44100.0, 32.0, -12.0f, 0.996609519, -1.99092367, 0.994334847, 0.990944366 },
        { 22050.0, 16000.0, 3.5f, 1.01241784, 1.94610407, 0.93753402, 0.949951857 },
    };

    for (const auto& c : cases)
    {
        const auto k = Equaliser::peakingCoefficients (c.rate, c.centre, c.gain);
        EXPECT_NEAR (k.b0, c.b0, 1e-7) << c.centre;
        EXPECT_NEAR (k.b1, c.b1, 1e-7) << c.centre;
        EXPECT_NEAR (k.b2, c.b2, 1e-7) << c.centre;
        EXPECT_EQ (k.a1, k.b1) << c.centre;
        EXPECT_NEAR (k.a2, c.a2, 1e-7) << c.centre;
    }
}

// For two device rates and five presets, each of 21 frequencies from 20 Hz to 20 kHz must measure
// within 0.02 dB of `responseDb`. Each point builds and settles its own equaliser, so the points
// do not affect one another.
TEST (EqualiserTest, RunningFilterMatchesDrawnResponse)
{
    const double frequencies[] = { 20, 32, 45, 64, 90, 125, 180, 250, 355, 500, 710, 1000,
                                   1400, 2000, 2800, 4000, 5600, 8000, 11000, 16000, 20000 };

    for (const double rate : { 48000.0, 44100.0 })
        for (const char* name : { "Bass booster", "Metal", "Spoken word", "Small speakers", "Treble reducer" })
        {
            const auto gains = presetGains (name);
            for (const double f : frequencies)
            {
                const double drawn = Equaliser::responseDb (gains, f, rate);
                EXPECT_NEAR (measuredGainDb (gains, f, rate), drawn, 0.02)
                    << name << " at " << f << " Hz, " << rate << " Hz rate";
            }
        }
}

// Flat gains must give exactly 0 dB, not merely close to it, even just below the 24 kHz Nyquist
// frequency.
TEST (EqualiserTest, ResponseOfFlatGainsIsZeroEverywhere)
{
    const Equaliser::Gains flat {};
    for (const double f : { 10.0, 32.0, 1000.0, 15999.0, 23999.0 })
        EXPECT_EQ (Equaliser::responseDb (flat, f, 48000.0), 0.0f) << f;
}

// A NaN sample rate makes the response read -100 dB rather than NaN.
TEST (EqualiserTest, ResponseThatIsNotANumberReadsAsTheFloor)
{
    EXPECT_EQ (Equaliser::responseDb (presetGains ("Rock"), 1000.0, std::nan ("")), -100.0f);
}

TEST (EqualiserTest, TopBandStaysBelowNyquistAtLowDeviceRates)
{
    // At 22050 Hz the 16 kHz band sits at 0.49 x 22050 = 10804.5 Hz: its peak,
    // exactly the band's gain, is measured there and not beside it.
    Equaliser::Gains gains {};
    gains[9] = 12.0f;
    const double rate = 22050.0;

    // Measured at the shifted centre, the band must give its full 12 dB in the running filter and
    // in `responseDb` alike.
    const double atCentre = measuredGainDb (gains, 10804.5, rate);
    EXPECT_NEAR (atCentre, 12.0, 0.02);
    EXPECT_NEAR (Equaliser::responseDb (gains, 10804.5, rate), 12.0, 1e-3);

    // Each neighbouring frequency must measure at least 0.01 dB below the centre, which places the
    // peak at 10804.5 Hz.
    for (const double beside : { 10500.0, 10700.0, 10950.0 })
        EXPECT_LT (measuredGainDb (gains, beside, rate), atCentre - 0.01) << beside;
}

TEST (EqualiserTest, BandReturningFromZeroStartsFromClearedState)
{
    // A band at 0 dB passes audio untouched; when it comes back it must not
    // resume from what it held before, or it would replay a stale tail.
    Equaliser eq;
    eq.setGain (4, 3.0f);
    eq.prepare (48000.0);
    // A loud 0.9 sine leaves band 4's filter holding a large state before the band is switched to
    // 0 dB.
    run (eq, sine (500.0, 48000.0, 0.2, 0.9f));

    eq.setGain (4, 0.0f);
    const auto passThrough = sine (700.0, 48000.0, 0.05);
    // At 0 dB the output must be bit-identical to the input, not merely close.
    EXPECT_EQ (run (eq, passThrough), passThrough);

    eq.setGain (4, 3.0f);
    std::vector<float> impulse (4096, 0.0f);
    impulse[0] = 1.0f;
    const auto resumed = run (eq, impulse);

    Equaliser fresh;
    fresh.setGain (4, 3.0f);
    fresh.prepare (48000.0);
    // An equaliser that never ran gives the reference, so any left-over state would show as a
    // difference in the impulse response.
    EXPECT_EQ (resumed, run (fresh, impulse));
}

TEST (EqualiserTest, SwitchedOffLeavesAudioUntouchedAndKeepsItsState)
{
    Equaliser eq;
    setGains (eq, presetGains ("Rock"));
    eq.prepare (48000.0);
    const auto music = sine (120.0, 48000.0, 0.3);
    run (eq, music);

    // The twin gets the same gains and audio, so its filter state equals `eq`'s at the moment `eq`
    // is switched off.
    Equaliser twin;
    setGains (twin, presetGains ("Rock"));
    twin.prepare (48000.0);
    run (twin, music);

    eq.setEnabled (false);
    EXPECT_FALSE (eq.isEnabled());
    const auto other = sine (3000.0, 48000.0, 0.1);
    // While disabled, the 3 kHz tone comes back exactly as it went in.
    EXPECT_EQ (run (eq, other), other);

    // Back on, it continues from the state it had when switched off.
    eq.setEnabled (true);
    const auto more = sine (90.0, 48000.0, 0.1);
    // The twin was never switched off, so equal output shows that `eq` kept its state and did not
    // run it on the 3 kHz audio while it was off.
    EXPECT_EQ (run (eq, more), run (twin, more));
}

TEST (EqualiserTest, FiltersOnlyTheFirstTwoChannels)
{
    Equaliser eq;
    setGains (eq, presetGains ("Loudness"));
    eq.prepare (48000.0);

    // Three channels carry the same sine, so any difference between them comes from processing.
    juce::AudioBuffer<float> buffer (3, 256);
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (ch, i, (float) std::sin (0.05 * i));
    eq.process (buffer, 0, 256);

    // Channel 2 must be left exactly as written.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (2, i), (float) std::sin (0.05 * i));
    // Channels 0 and 1 got the same input, so their ranges must match. Sample 200 must differ from
    // the untouched channel 2 by more than 1e-3, which shows that filtering happened.
    EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (0), 256),
               juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (1), 256));
    EXPECT_GT (std::abs (buffer.getSample (0, 200) - buffer.getSample (2, 200)), 1e-3f);
}

TEST (EqualiserTest, ProcessDoesNotAllocate)
{
    Equaliser eq;
    eq.prepare (44100.0);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // Fetched before the counter starts, so building the table does not count as an allocation in
    // `process`.
    const auto& presets = Equaliser::presets(); // the table is built on first use

    const test::ScopedAllocationCounter counter;
    // Every preset's gains are applied and then four blocks are processed, all of which must
    // allocate nothing.
    for (const auto& preset : presets)
    {
        setGains (eq, preset.gains);
        for (int i = 0; i < 4; ++i)
            eq.process (buffer, 0, blockSize);
    }
    EXPECT_EQ (counter.count(), 0);
}

// Thirty names in menu order. `findPreset` matches case-sensitively, so "flat" is not found, and
// "Custom" is not a preset.
TEST (EqualiserTest, PresetTableInMenuOrder)
{
    const juce::StringArray expected {
        "Flat", "Acoustic", "Bass booster", "Bass reducer", "Classical", "Club", "Dance", "Deep",
        "Electronic", "Hip Hop", "Jazz", "Latin", "Live", "Loudness", "Lounge", "Metal", "Piano",
        "Pop", "Reggae", "RnB", "Rock", "Ska", "Small speakers", "Soft", "Soft rock", "Spoken word",
        "Techno", "Treble booster", "Treble reducer", "Vocal booster"
    };

    juce::StringArray names;
    for (const auto& preset : Equaliser::presets())
        names.add (preset.name);
    EXPECT_EQ (names, expected);

    EXPECT_EQ (presetGains ("Flat"), Equaliser::Gains {});
    EXPECT_EQ (presetGains ("Techno"), (Equaliser::Gains { 1.0f, 5.0f, 0.5f, -3.0f, -2.5f, -1.0f, 0.0f, 1.5f, 4.0f, 1.5f }));
    EXPECT_EQ (Equaliser::findPreset ("Custom"), nullptr);
    EXPECT_EQ (Equaliser::findPreset ("flat"), nullptr);
}

TEST (EqualiserTest, GainsTextForm)
{
    Equaliser eq;
    // Ten values, each with one decimal place, joined by commas without spaces.
    EXPECT_EQ (eq.gainsText(), "0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0");

    setGains (eq, presetGains ("Metal"));
    EXPECT_EQ (eq.gainsText(), "-1.5,3.5,2.0,-0.5,-3.5,-1.5,1.5,4.0,1.0,-1.5");

    // -0.04 must print as "0.0", with no minus sign, and 11.96 must round up to "12.0".
    eq.setGain (0, -0.04f);
    eq.setGain (1, 11.96f);
    EXPECT_TRUE (eq.gainsText().startsWith ("0.0,12.0,2.0,"));
}

TEST (EqualiserTest, GainsTextReadsBackTheFirstTenValues)
{
    struct Case
    {
        const char* text;
        Equaliser::Gains expected;
    };

    // Every case starts from the "Pop" preset, so untouched bands show.
    const Equaliser::Gains pop = presetGains ("Pop");
    // Values past the tenth are ignored; a shorter list leaves the later bands untouched, and an
    // empty string changes nothing. Out-of-range values are clamped, spaces around a number are
    // accepted, and an empty field, "abc" or "2x" leaves its band as it was.
    const Case cases[] = {
        { "-1.5,3.5,2.0,-0.5,-3.5,-1.5,1.5,4.0,1.0,-1.5", presetGains ("Metal") },
        { "1,2,3,4,5,6,7,8,9,10,11,12", { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { "3.5,-2", { 3.5f, -2.0f, pop[2], pop[3], pop[4], pop[5], pop[6], pop[7], pop[8], pop[9] } },
        { "", pop },
        { "20,-30, 1.5 ,,abc,2x", { 12.0f, -12.0f, 1.5f, pop[3], pop[4], pop[5], pop[6], pop[7], pop[8], pop[9] } },
    };

    for (const auto& c : cases)
    {
        Equaliser eq;
        setGains (eq, pop);
        eq.setGainsFromText (c.text);
        EXPECT_EQ (eq.gains(), c.expected) << "\"" << c.text << "\"";
    }

    // Writing the gains as text and reading that text back must reproduce the same gains.
    Equaliser original, copy;
    setGains (original, presetGains ("Vocal booster"));
    copy.setGainsFromText (original.gainsText());
    EXPECT_EQ (copy.gains(), original.gains());
}
} // namespace
} // namespace zelvo
