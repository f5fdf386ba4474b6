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
    return std::max (1, (int) (fileSampleRate / 22000.0));
}

MonoAudio decodeMono (juce::AudioFormatManager& formatManager, const juce::File& file,
                      double startSeconds, double maxSeconds, const std::function<bool()>& shouldStop)
{
    MonoAudio out;
    auto reader = createAudioReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0
        || ! AudioHeaderLimits::isPlausible ((int) reader->numChannels, reader->sampleRate))
        return out;

    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;
    const int q = decimationFactor (rate);
    out.sampleRate = rate / q;

    const juce::int64 first = std::min (length, (juce::int64) (rate * startSeconds));
    const juce::int64 last = std::min (first + (juce::int64) (rate * maxSeconds), length);
    if (last <= first)
        return out;

    // Whole groups per block, so that only a block's tail can leave a partial group.
    const int blockFrames = maxBlockFrames - maxBlockFrames % q;
    out.samples.reserve ((size_t) ((last - first) / q) + 1);

    // Two channels even for a mono file: the reader copies its one channel
    // into both, so the sum below is the plain average.
    juce::AudioBuffer<float> buffer (2, blockFrames);
    const float scale = 1.0f / (2.0f * (float) q);

    for (juce::int64 start = first; start < last; start += blockFrames)
    {
        if (shouldStop && shouldStop())
            return {};

        const int count = (int) std::min<juce::int64> (blockFrames, last - start);
        reader->read (&buffer, 0, count, start, true, true);

        const float* left = buffer.getReadPointer (0);
        const float* right = buffer.getReadPointer (1);
        for (int group = 0; group + q <= count; group += q)
        {
            float sum = 0.0f;
            for (int i = group; i < group + q; ++i)
                sum += left[i] + right[i];
            out.samples.push_back (sum * scale);
        }
    }
    out.decodedTo = std::min ((double) last / rate, DecodingReader::decodedSeconds (*reader));
    return out;
}
} // namespace zelvo::Analysis
