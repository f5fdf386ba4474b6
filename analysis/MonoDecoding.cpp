/*
 * Decodes a stretch of an audio file into one decimated mono signal for analysis. openForAnalysis
 * rejects files that get no reader, have no samples or have an implausible channel count or rate.
 * decodeMono reads the range in blocks sized by monoBlockFrames. appendMonoGroups averages both
 * channels over every q consecutive frames into one sample, with q taken from decimationFactor.
 * shouldStop is asked before each block.
 */
#include "analysis/MonoDecoding.h"

#include "decode/AudioReaderFactory.h"
#include "decode/DecodingReader.h"
#include "metadata/AudioHeaderLimits.h"

#include <algorithm>

namespace zelvo::Analysis
{
namespace
{
constexpr int maxBlockFrames = 32768;
} // namespace

int decimationFactor (double fileSampleRate)
{
    // The largest whole factor that keeps the rate at or above 22 kHz: 44100 gives 2 (22050 Hz),
    // 96000 gives 4 (24000 Hz), and any rate under 44000 gives 1.
    return std::max (1, (int) (fileSampleRate / 22000.0));
}

std::unique_ptr<juce::AudioFormatReader> openForAnalysis (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    auto reader = createAudioReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0
        || ! AudioHeaderLimits::isPlausible ((int) reader->numChannels, reader->sampleRate))
        return nullptr;
    return reader;
}

void appendMonoGroups (const float* left, const float* right, int frames, int q, std::vector<float>& out)
{
    // Each sample averages 2q values: two channels times q frames.
    const float scale = 1.0f / (2.0f * (float) q);
    // Trailing frames too few to fill a group are dropped. Within decodeMono only the final block
    // can leave such a remainder.
    for (int group = 0; group + q <= frames; group += q)
    {
        float sum = 0.0f;
        for (int i = group; i < group + q; ++i)
            sum += left[i] + right[i];
        out.push_back (sum * scale);
    }
}

int monoBlockFrames (int q)
{
    // Rounded down to a multiple of q; for example q = 3 gives 32766, so every block except the
    // last splits into whole groups.
    return maxBlockFrames - maxBlockFrames % q;
}

MonoAudio decodeMono (juce::AudioFormatManager& formatManager, const juce::File& file,
                      double startSeconds, double maxSeconds, const std::function<bool()>& shouldStop)
{
    MonoAudio out;
    auto reader = openForAnalysis (formatManager, file);
    if (reader == nullptr)
        return out;

    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;
    const int q = decimationFactor (rate);
    out.sampleRate = rate / q;

    // Both ends are clamped to the file's length, so a maxSeconds of 1e9 reads to the end.
    const juce::int64 first = std::min (length, (juce::int64) (rate * startSeconds));
    const juce::int64 last = std::min (first + (juce::int64) (rate * maxSeconds), length);
    // A start at or past the end gives no samples, with the sample rate already set.
    if (last <= first)
        return out;

    const int blockFrames = monoBlockFrames (q);
    out.samples.reserve ((size_t) ((last - first) / q) + 1);

    // Two channels even for a mono file: the reader copies its one channel
    // into both, so the sum below is the plain average.
    juce::AudioBuffer<float> buffer (2, blockFrames);

    for (juce::int64 start = first; start < last; start += blockFrames)
    {
        // Stopping discards everything decoded so far and returns an empty result.
        if (shouldStop && shouldStop())
            return {};

        const int count = (int) std::min<juce::int64> (blockFrames, last - start);
        reader->read (&buffer, 0, count, start, true, true);

        appendMonoGroups (buffer.getReadPointer (0), buffer.getReadPointer (1), count, q, out.samples);
    }
    // The lesser of the range's end in seconds and DecodingReader::decodedSeconds for this reader.
    out.decodedTo = std::min ((double) last / rate, DecodingReader::decodedSeconds (*reader));
    return out;
}
} // namespace zelvo::Analysis
