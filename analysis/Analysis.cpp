#include "analysis/Analysis.h"

#include "analysis/KeyDetection.h"
#include "analysis/MonoDecoding.h"
#include "analysis/TempoEstimation.h"
#include "analysis/WholeSongPass.h"
#include "core/Log.h"

#include <algorithm>

namespace zelvo::Analysis
{
namespace
{
constexpr double defaultStart = 15.0;
constexpr double excerptSeconds = 60.0;
constexpr double shortestExcerpt = 20.0;

// A song whose middle minute would hold less than 20 s is taken whole.
bool takenWhole (double headerSeconds, double start)
{
    return headerSeconds < start + shortestExcerpt;
}
} // namespace

double excerptStart (double durationSeconds)
{
    return std::max (defaultStart, durationSeconds * 0.5 - excerptSeconds * 0.5);
}

Result analyse (juce::AudioFormatManager& formatManager, const juce::File& file,
                const std::function<bool()>& shouldStop)
{
    const ExcerptChoice choice = [] (double seconds)
    {
        const auto start = excerptStart (seconds);
        return takenWhole (seconds, start) ? ExcerptRange { 0.0, 1e9 } : ExcerptRange { start, excerptSeconds };
    };

    auto song = decodeWholeSong (formatManager, file, choice, shouldStop);
    auto audio = std::move (song.excerpt);
    bool whole = song.decoded && takenWhole (song.headerSeconds, excerptStart (song.headerSeconds));

    // A stream that ends before its header says runs out of audio inside the
    // excerpt; then the song is taken whole after all, which also measures
    // how long it really is. Only such damaged files are decoded twice.
    const auto start = excerptStart (song.headerSeconds);
    if (song.decoded && ! whole
        && (audio.sampleRate * shortestExcerpt > (double) audio.samples.size() || audio.decodedTo < start + shortestExcerpt))
    {
        audio = decodeMono (formatManager, file, 0.0, 1e9, shouldStop);
        whole = true;
    }

    Result result;
    if (whole && audio.decodedTo > 0.0)
        result.decodedSeconds = audio.decodedTo;
    if (shouldStop && shouldStop())
        return result;
    result.loudness = std::move (song.loudness);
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

std::optional<SongLoudness> measureLoudness (juce::AudioFormatManager& formatManager, const juce::File& file,
                                             const std::function<bool()>& shouldStop)
{
    auto song = decodeWholeSong (formatManager, file, {}, shouldStop);
    if (! song.decoded)
        return std::nullopt;
    return std::move (song.loudness);
}
} // namespace zelvo::Analysis
