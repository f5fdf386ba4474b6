#include "playback/RateConvertedReader.h"

#include <cmath>

namespace zelvo
{
namespace
{
// Frames made per pass: bounds the source block read (with the resampler's
// history around it) whatever the caller asks for.
constexpr int framesPerPass = 4096;
}

RateConvertedReader::RateConvertedReader (std::unique_ptr<juce::AudioFormatReader> sourceReader, double rate)
    : juce::AudioFormatReader (nullptr, sourceReader->getFormatName()),
      source (std::move (sourceReader)),
      ratio (source->sampleRate / rate)
{
    sampleRate = rate;
    numChannels = 2;
    bitsPerSample = 32;
    usesFloatingPointData = true;
    lengthInSamples = (juce::int64) std::floor ((double) source->lengthInSamples / ratio);
    metadataValues = source->metadataValues;
}

bool RateConvertedReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    constexpr int history = SincResampler::historyFrames;
    bool ok = true;
    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (framesPerPass, numSamples - done);
        const double at = (double) (startSampleInFile + done) * ratio;
        const auto whole = (juce::int64) std::floor (at);
        // One frame more than the resampler counts: the phase it starts at
        // can carry the last read a frame further.
        const int span = history + SincResampler::framesNeeded (ratio, n) + 1;
        input.setSize (2, span, false, false, true);
        // Reads before the source's start or past its end give silence.
        ok = source->read (&input, 0, span, whole - history, true, true) && ok;

        float* out[2] {};
        float spare[framesPerPass];
        for (int c = 0; c < 2; ++c)
            out[c] = c < numDestChannels && destChannels[c] != nullptr
                         ? reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer + done
                         : spare;
        const float* in[2] { input.getReadPointer (0, history), input.getReadPointer (1, history) };
        resampler.setPhase (at - (double) whole);
        resampler.process (ratio, in, out, n);
        done += n;
    }

    for (int c = 2; c < numDestChannels; ++c)
        if (destChannels[c] != nullptr)
            juce::FloatVectorOperations::clear (reinterpret_cast<float*> (destChannels[c]) + startOffsetInDestBuffer, numSamples);
    return ok;
}
} // namespace zelvo
