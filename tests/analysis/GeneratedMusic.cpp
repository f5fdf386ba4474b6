/*
 * Builds repeatable test audio as mono float vectors: click tracks, chord progressions and scales,
 * plus helpers that sum two signals and copy one into a multi-channel buffer. Every note goes
 * through addTone, which adds a four-harmonic tone with linear fades into an existing vector, so
 * chords, bass notes and drones stack by summation. Each generator sizes its output as seconds
 * times sampleRate, truncated, and never writes past it. clickTrack seeds its own random
 * generator, so equal arguments give equal samples.
 */
#include "GeneratedMusic.h"

#include <cmath>

namespace zelvo::test
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double noteFrequency (int midiNote)
{
    // Equal temperament with MIDI note 69 at 440 Hz; note 60 gives 440 * 2^(-9/12), about 261.63
    // Hz.
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

// A tone with four harmonics and a soft attack and release, added into out.
void addTone (std::vector<float>& out, double sampleRate, size_t start, size_t length, int midiNote, double level)
{
    const double f = noteFrequency (midiNote);
    // 10 ms of fade: 220 samples at 22050 Hz, since 220.5 is truncated.
    const size_t fade = (size_t) (0.01 * sampleRate);
    // The second bound clips notes that run past the end of the vector.
    for (size_t i = 0; i < length && start + i < out.size(); ++i)
    {
        const double t = (double) i / sampleRate;
        double v = 0.0;
        for (int h = 1; h <= 4; ++h)
            v += std::sin (twoPi * f * h * t) / (h * h);
        double gain = level;
        if (i < fade)
            gain *= (double) i / fade;
        else if (length - i < fade)
            gain *= (double) (length - i) / fade;
        out[start + i] += (float) (gain * v);
    }
}
} // namespace

std::vector<float> clickTrack (double bpm, double seconds, double sampleRate)
{
    std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);
    // A fixed seed gives identical noise on every call, which the bit-for-bit repeat checks in the
    // analysis tests depend on.
    juce::Random random (1234);
    const size_t clickLength = (size_t) (0.03 * sampleRate);
    for (int beat = 0;; ++beat)
    {
        // Each beat is placed from its exact time, so rounding never accumulates: at 123.4 BPM and
        // 22050 Hz, beat 1 starts at llround (10721.26) = 10721.
        const auto start = (size_t) std::llround (beat * 60.0 / bpm * sampleRate);
        if (start >= out.size())
            break;
        for (size_t i = 0; i < clickLength && start + i < out.size(); ++i)
        {
            const double t = (double) i / sampleRate;
            // Falls to exp (-4.5), about 0.011, by the end of the 30 ms click.
            const double decay = std::exp (-t * 150.0);
            const double noise = random.nextFloat() * 2.0f - 1.0f;
            const double thump = std::sin (twoPi * 60.0 * t);
            out[start + i] += (float) (decay * (0.5 * noise + 0.4 * thump));
        }
    }
    return out;
}

std::vector<float> chordProgression (int root, bool minor, double seconds, double sampleRate)
{
    std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);
    const int tonic = 60 + root;
    const int third = minor ? 3 : 4;
    // Chords as semitone offsets from the tonic: I, IV, V (major), I.
    const std::vector<std::vector<int>> chords {
        { 0, third, 7 }, { 5, 5 + third, 12 }, { 7, 11, 14 }, { 0, third, 7 },
    };
    // One chord per second.
    const size_t chordLength = (size_t) sampleRate;
    // A final partial chord is still started; addTone clips it.
    for (size_t n = 0; n * chordLength < out.size(); ++n)
    {
        const auto& chord = chords[n % chords.size()];
        for (int offset : chord)
            addTone (out, sampleRate, n * chordLength, chordLength, tonic + offset, 0.12);
        // The bass doubles the chord's first note an octave down.
        addTone (out, sampleRate, n * chordLength, chordLength, tonic - 12 + chord[0], 0.12);
    }
    return out;
}

std::vector<float> scale (int root, bool minor, double seconds, double sampleRate)
{
    std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);
    // Up the octave and back without repeating the tonic: 14 steps, so the pattern repeats every
    // 3.5 s.
    const std::vector<int> steps = minor ? std::vector<int> { 0, 2, 3, 5, 7, 8, 11, 12, 11, 8, 7, 5, 3, 2 }
                                         : std::vector<int> { 0, 2, 4, 5, 7, 9, 11, 12, 11, 9, 7, 5, 4, 2 };
    const int tonic = 60 + root;
    const size_t noteLength = (size_t) (0.25 * sampleRate);
    for (size_t n = 0; n * noteLength < out.size(); ++n)
        addTone (out, sampleRate, n * noteLength, noteLength, tonic + steps[n % steps.size()], 0.25);
    // The drone spans the whole output, so its fades touch only the first and last 10 ms.
    addTone (out, sampleRate, 0, out.size(), tonic - 12, 0.15);
    return out;
}

std::vector<float> mix (const std::vector<float>& a, const std::vector<float>& b)
{
    // The shorter input counts as zeros past its end.
    std::vector<float> out (std::max (a.size(), b.size()), 0.0f);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (i < a.size() ? a[i] : 0.0f) + (i < b.size() ? b[i] : 0.0f);
    return out;
}

juce::AudioBuffer<float> toBuffer (const std::vector<float>& samples, int channels)
{
    juce::AudioBuffer<float> buffer (channels, (int) samples.size());
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, samples.data(), (int) samples.size());
    return buffer;
}
} // namespace zelvo::test
