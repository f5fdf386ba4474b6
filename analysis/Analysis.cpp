#include "analysis/Analysis.h"

#include "analysis/KeyDetection.h"
#include "analysis/MonoDecoding.h"
#include "analysis/TempoEstimation.h"
#include "core/Log.h"
#include "decode/AudioReaderFactory.h"

#include <algorithm>

namespace zelvo::Analysis
{
namespace
{
constexpr double defaultStart = 15.0;
constexpr double excerptSeconds = 60.0;
constexpr double shortestExcerpt = 20.0;

double startOfExcerpt (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    auto reader = createAudioReader (formatManager, file);
    if (reader == nullptr || ! (reader->sampleRate > 0))
        return defaultStart;
    return excerptStart ((double) reader->lengthInSamples / reader->sampleRate);
}
} // namespace

double excerptStart (double durationSeconds)
{
    return std::max (defaultStart, durationSeconds * 0.5 - excerptSeconds * 0.5);
}

Result analyse (juce::AudioFormatManager& formatManager, const juce::File& file,
                const std::function<bool()>& shouldStop)
{
    const auto start = startOfExcerpt (formatManager, file);
    auto audio = decodeMono (formatManager, file, start, excerptSeconds, shouldStop);
    // A short song, or one whose stream ends before its header says (the
    // excerpt then runs out of audio), is taken whole; that also measures
    // how long it really is.
    const bool whole = audio.sampleRate * shortestExcerpt > (double) audio.samples.size()
                    || audio.decodedTo < start + shortestExcerpt;
    if (whole)
        audio = decodeMono (formatManager, file, 0.0, 1e9, shouldStop);

    Result result;
    if (whole && audio.decodedTo > 0.0)
        result.decodedSeconds = audio.decodedTo;
    if (shouldStop && shouldStop())
        return result;
    if (audio.samples.empty())
    {
        Log::debug ("analysis", "Nothing could be decoded for analysis from " + file.getFullPathName());
        return result;
    }

    const auto tempo = estimateBpm (audio.samples, audio.sampleRate);
    result.bpm = tempo.bpm;
    result.hasBpm = tempo.hasBpm;

    const auto key = detectKey (audio.samples, audio.sampleRate);
    result.keyRoot = key.keyRoot;
    result.keyScale = key.keyScale;
    result.keyConfidence = key.keyConfidence;
    result.hasKey = key.hasKey;
    return result;
}
} // namespace zelvo::Analysis
