#pragma once

#include "playback/SincResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zelvo
{
/** A reader that gives another reader's audio at another sample rate, in
    stereo (a mono source on both channels), through the windowed-sinc
    resampler. Any position can be read: frame n is the source at
    n * sourceRate / rate, computed afresh for every read, so reads in any
    order and any block size give the same samples.

    For a song that must join a stream running at another rate (a crossfade
    mixes both songs at one rate). The conversion runs on the thread that
    reads, which for the player is the read-ahead thread, not the render one. */
class RateConvertedReader : public juce::AudioFormatReader
{
public:
    RateConvertedReader (std::unique_ptr<juce::AudioFormatReader> source, double rate);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    std::unique_ptr<juce::AudioFormatReader> source;
    SincResampler resampler;
    juce::AudioBuffer<float> input;
    double ratio; // source frames per frame given out
};
} // namespace zelvo
