/*
 * Ten peaking filters run in series on at most two channels. setGain and setEnabled write atomics.
 * At the start of each block, process compares each target gain with the gain its coefficients
 * were built for, rebuilds any band that moved and skips bands at 0 dB. It then filters sample by
 * sample and writes the filter memory back. prepare must run whenever the rate changes, since the
 * coefficients depend on it, and responseDb rebuilds the same coefficients from its own arguments
 * to draw the curve.
 */
#include "playback/Equaliser.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <optional>

namespace zelvo
{
namespace
{
    constexpr double twoPi = 6.283185307179586476925286766559;

    // A gain that reads back as exactly zero disables its band.
    bool isBypassed (float gainDb) noexcept { return gainDb == 0.0f; }

    // Evaluates the response at angular frequency omega by putting z^-1 = e^(-j omega) into (b0 +
    // b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2); the leading 1 holds because the coefficients
    // are normalised.
    std::complex<double> transferAt (const Equaliser::Coefficients& c, double omega)
    {
        const auto z1 = std::polar (1.0, -omega);
        const auto z2 = z1 * z1;
        return ((double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2)
             / (1.0 + (double) c.a1 * z1 + (double) c.a2 * z2);
    }

    /** A value of the text form, or nothing when the field is empty or is not
        entirely a finite decimal number. */
    std::optional<float> parseGainField (const juce::String& field)
    {
        const auto trimmed = field.trim();
        if (trimmed.isEmpty())
            return std::nullopt;

        const char* const begin = trimmed.toRawUTF8();
        char* end = nullptr;
        // strtod honours the C locale's decimal point, which the process never changes.
        const double value = std::strtod (begin, &end);
        // Rejects a field with no number at its start, one with anything after the number ("3.5dB"
        // stops at 'd') and infinities or NaN, which strtod would otherwise accept.
        if (end == begin || *end != '\0' || ! std::isfinite (value))
            return std::nullopt;

        return (float) value;
    }
} // namespace

Equaliser::Equaliser()
{
    // Every band starts at 0 dB, which is bypassed.
    for (auto& g : targetGain)
        g.store (0.0f);
}

void Equaliser::setGain (int band, float dB)
{
    // NaN is dropped here because limiting would not remove it: every comparison with NaN is
    // false. Infinities are limited to -12 or +12.
    if (band < 0 || band >= numBands || std::isnan (dB))
        return;

    targetGain[(size_t) band].store (juce::jlimit (minGainDb, maxGainDb, dB));
}

float Equaliser::gain (int band) const
{
    if (band < 0 || band >= numBands)
        return 0.0f;

    return targetGain[(size_t) band].load();
}

Equaliser::Gains Equaliser::gains() const
{
    Gains result {};
    for (size_t band = 0; band < (size_t) numBands; ++band)
        result[band] = targetGain[band].load();
    return result;
}

void Equaliser::setEnabled (bool on) { enabled.store (on); }
bool Equaliser::isEnabled() const { return enabled.load(); }

void Equaliser::prepare (double newSampleRate)
{
    rate = newSampleRate;

    for (int band = 0; band < numBands; ++band)
    {
        // Rebuilding also sets appliedGain to the target, so the next block sees no change for
        // this band; clearing the memory stops state from the old rate ringing into the new
        // stream.
        setBand (band, targetGain[(size_t) band].load());
        state[(size_t) band] = {};
    }
}

void Equaliser::setBand (int band, float gainDb)
{
    const auto b = (size_t) band;
    appliedGain[b] = gainDb;
    coefficients[b] = peakingCoefficients (rate, bandFrequencies[b], gainDb);
}

void Equaliser::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // When disabled the buffer is untouched and each band's memory is kept as it was.
    if (! enabled.load() || numSamples <= 0)
        return;

    // Filter tails decaying into denormals would otherwise cost far more than the filtering.
    const juce::ScopedNoDenormals noDenormals;
    // A mono buffer filters channel 0 only; channels past the second are never touched.
    const int channels = juce::jmin (buffer.getNumChannels(), 2);

    // The bands that filter this block, in band order, with their coefficients
    // and state copied out for the sample loop.
    std::array<Coefficients, numBands> c;
    std::array<std::array<float, 4>, numBands> z {}; // z1, z2 left; z1, z2 right
    std::array<size_t, numBands> bandOf {};
    size_t active = 0;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        const float target = targetGain[b].load();

        // Exact comparison: a moved target rebuilds the coefficients at the block boundary while
        // the band keeps its memory, so the filter is not restarted.
        if (target != appliedGain[b])
        {
            setBand ((int) b, target);
            // A band switched to 0 dB loses its memory, so when it is raised again it starts from
            // silence.
            if (isBypassed (target))
                state[b] = {};
        }

        if (isBypassed (appliedGain[b]))
            continue;

        // Active bands are packed at the front: with only bands 2 and 7 non-zero, active ends at 2
        // and bandOf holds {2, 7}, which maps the copies back after the loop.
        c[active] = coefficients[b];
        z[active] = { state[b][0][0], state[b][0][1], state[b][1][0], state[b][1][1] };
        bandOf[active++] = b;
    }

    // With every band at 0 dB the block passes unchanged and there is no memory to store.
    if (active == 0 || channels == 0)
        return;

    // Sample by sample through every band, both channels side by side: the
    // same arithmetic per band as filtering one band at a time, but the
    // independent recursions overlap instead of waiting on each other.
    float* left = buffer.getWritePointer (0, startSample);
    float* right = channels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float x0 = left[i];
        // On a mono buffer the right lane filters silence; its results are neither written nor
        // stored.
        float x1 = right != nullptr ? right[i] : 0.0f;

        for (size_t k = 0; k < active; ++k)
        {
            const auto& k0 = c[k];
            auto& s = z[k];
            // Transposed direct form II: y = b0 x + z1, then z1 = b1 x - a1 y + z2 and z2 = b2 x -
            // a2 y, for the left lane in s[0], s[1] and the right in s[2], s[3].
            const float y0 = k0.b0 * x0 + s[0];
            s[0] = k0.b1 * x0 - k0.a1 * y0 + s[1];
            s[1] = k0.b2 * x0 - k0.a2 * y0;
            const float y1 = k0.b0 * x1 + s[2];
            s[2] = k0.b1 * x1 - k0.a1 * y1 + s[3];
            s[3] = k0.b2 * x1 - k0.a2 * y1;
            // Each band's output is the next band's input.
            x0 = y0;
            x1 = y1;
        }

        left[i] = x0;
        if (right != nullptr)
            right[i] = x1;
    }

    for (size_t k = 0; k < active; ++k)
    {
        auto& s = state[bandOf[k]];
        s[0] = { z[k][0], z[k][1] };
        // The right memory is stored only when the right channel was filtered, so a mono block
        // leaves it as it was.
        if (right != nullptr)
            s[1] = { z[k][2], z[k][3] };
    }
}

juce::String Equaliser::gainsText() const
{
    juce::StringArray fields;

    for (const float g : gains())
    {
        // Keep "-0.0" out of the stored text for gains that round to zero.
        const double rounded = std::round ((double) g * 10.0) / 10.0;
        // Rounds to one decimal first: 3.25 becomes round(32.5) / 10 = 3.3, and -0.04 becomes
        // -0.0, which compares equal to 0.0 and is written as "0.0".
        fields.add (juce::String (rounded == 0.0 ? 0.0 : rounded, 1));
    }

    return fields.joinIntoString (",");
}

void Equaliser::setGainsFromText (const juce::String& text)
{
    juce::StringArray fields;
    fields.addTokens (text, ",", {});

    // Fields past the tenth are ignored, and a shorter text leaves the later bands alone; each
    // parsed value is limited by setGain.
    for (int band = 0; band < juce::jmin (numBands, fields.size()); ++band)
        if (const auto value = parseGainField (fields[band]))
            setGain (band, *value);
}

Equaliser::Coefficients Equaliser::peakingCoefficients (double rate, double centreHz, float gainDb)
{
    // A is the square root of the linear gain, and the response at the centre is A squared, so a
    // +6 dB band peaks at +6 dB. At 0 dB, A is 1, the numerator equals the denominator and the
    // band is flat.
    const double A = std::pow (10.0, (double) gainDb / 40.0);
    // At 32 kHz the 16 kHz band moves to 0.49 x 32000 = 15680 Hz; at 44.1 kHz, 0.49 x 44100 =
    // 21609 Hz, so every centre stays put. alpha is sin(w) / (2Q) with Q = 1.
    const double f = juce::jmin (centreHz, 0.49 * rate);
    const double w = twoPi * f / rate;
    const double alpha = std::sin (w) / 2.0;
    const double a0 = 1.0 + alpha / A;

    Coefficients c;
    c.b0 = (float) ((1.0 + alpha * A) / a0);
    c.b1 = (float) (-2.0 * std::cos (w) / a0);
    c.b2 = (float) ((1.0 - alpha * A) / a0);
    c.a1 = c.b1;
    c.a2 = (float) ((1.0 - alpha / A) / a0);
    return c;
}

float Equaliser::responseDb (const Gains& gains, double frequency, double rate)
{
    constexpr float floorDb = -100.0f;
    // Uses the coefficients as rounded to float, so the curve matches what process runs; with
    // every gain at 0 dB the product stays 1, that is 0 dB.
    const double omega = twoPi * frequency / rate;
    double product = 1.0;

    for (size_t band = 0; band < (size_t) numBands; ++band)
        if (! isBypassed (gains[band]))
            product *= std::abs (transferAt (peakingCoefficients (rate, bandFrequencies[band], gains[band]), omega));

    // Written as !(product > 0) so that a NaN product goes to the floor as well as zero.
    if (! (product > 0.0))
        return floorDb;

    return juce::jmax (floorDb, (float) (20.0 * std::log10 (product)));
}

const std::vector<Equaliser::Preset>& Equaliser::presets()
{
    // Built once on first use; every gain lies between -6 and +5 dB, inside the range setGain
    // keeps.
    static const std::vector<Preset> table {
        { "Flat",           { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "Acoustic",       { -1.5f, -0.5f, 0.0f, 2.0f, 0.5f, -0.5f, 0.5f, 2.0f, 3.0f, 2.0f } },
        { "Bass booster",   { 3.5f, 4.5f, 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "Bass reducer",   { -5.0f, -6.0f, -2.5f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { "Classical",      { 2.0f, 2.0f, 0.5f, 0.0f, 0.0f, 0.0f, -1.0f, -2.0f, 0.0f, 2.5f } },
        { "Club",           { 5.0f, 2.5f, -0.5f, -1.5f, -1.5f, 0.0f, 1.0f, 1.5f, 0.5f, -1.0f } },
        { "Dance",          { 1.0f, 4.5f, 2.5f, -0.5f, -1.5f, 0.0f, 1.5f, 2.0f, 3.0f, 1.5f } },
        { "Deep",           { 5.0f, 3.0f, 0.5f, -0.5f, -1.0f, -0.5f, -1.0f, -1.5f, -1.5f, -1.0f } },
        { "Electronic",     { 3.0f, 2.0f, 0.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.5f, 3.0f } },
        { "Hip Hop",        { 4.0f, 4.5f, 1.5f, -1.0f, -1.5f, 0.5f, 2.5f, 1.0f, -0.5f, 0.0f } },
        { "Jazz",           { -0.5f, 1.0f, 2.0f, 1.5f, 1.0f, 0.5f, -0.5f, -1.5f, 1.5f, 0.5f } },
        { "Latin",          { -1.0f, 1.0f, 2.5f, 0.5f, -0.5f, -0.5f, 0.0f, 2.0f, 3.5f, 2.5f } },
        { "Live",           { 0.0f, 1.0f, -1.0f, -2.0f, 0.0f, 2.0f, 1.5f, 0.5f, 1.0f, 2.0f } },
        { "Loudness",       { 4.0f, 3.0f, 1.5f, 0.0f, -1.0f, -1.5f, -1.5f, -0.5f, 1.0f, 2.0f } },
        { "Lounge",         { 0.0f, 1.5f, 2.0f, 1.5f, 1.0f, 0.0f, -0.5f, -1.0f, -2.0f, -3.0f } },
        { "Metal",          { -1.5f, 3.5f, 2.0f, -0.5f, -3.5f, -1.5f, 1.5f, 4.0f, 1.0f, -1.5f } },
        { "Piano",          { 0.0f, 0.5f, 2.0f, 2.5f, 0.0f, -1.5f, 0.5f, 2.0f, 0.0f, -0.5f } },
        { "Pop",            { -0.5f, 1.5f, 2.0f, 0.5f, -1.0f, 0.0f, 2.5f, 0.5f, 1.0f, 3.0f } },
        { "Reggae",         { 1.5f, 4.5f, 3.0f, 0.5f, -1.5f, -1.0f, 0.0f, 0.5f, 0.0f, -1.0f } },
        { "RnB",            { 2.5f, 3.5f, 2.0f, 0.0f, -1.0f, 0.0f, 1.5f, -1.0f, 0.5f, 2.5f } },
        { "Rock",           { 2.0f, 3.0f, 0.5f, -1.0f, 0.5f, 2.0f, 2.0f, 2.5f, 0.5f, 0.0f } },
        { "Ska",            { -2.0f, -1.0f, 2.5f, 0.0f, -1.5f, 2.0f, 2.5f, 2.5f, 0.5f, -1.0f } },
        { "Small speakers", { -6.0f, -4.5f, 0.0f, 3.0f, 2.0f, 0.0f, -0.5f, 1.0f, 2.0f, 0.5f } },
        { "Soft",           { 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, -1.0f, -3.0f, -3.5f, -1.5f, 0.5f } },
        { "Soft rock",      { 1.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.5f, -0.5f, -1.5f, -0.5f } },
        { "Spoken word",    { -6.0f, -5.0f, -3.0f, -0.5f, 0.5f, 2.0f, 3.5f, 3.0f, 0.0f, -2.5f } },
        { "Techno",         { 1.0f, 5.0f, 0.5f, -3.0f, -2.5f, -1.0f, 0.0f, 1.5f, 4.0f, 1.5f } },
        { "Treble booster", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.5f, 2.5f, 4.0f } },
        { "Treble reducer", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, -2.5f, -3.5f, -4.0f } },
        { "Vocal booster",  { -1.5f, -1.5f, -1.5f, -0.5f, 1.5f, 3.0f, 3.0f, 1.5f, 0.0f, -0.5f } },
    };
    return table;
}

const Equaliser::Preset* Equaliser::findPreset (const juce::String& name)
{
    // Exact, case-sensitive comparison; the first match wins, and the pointer into the static
    // table stays valid for the rest of the program.
    for (const auto& preset : presets())
        if (preset.name == name)
            return &preset;

    return nullptr;
}
} // namespace zelvo
