/*
 * Decodes a song once at its own rate. Every block goes to a loudness meter, and the chosen
 * excerpt range is averaged into mono groups of decimationFactor() frames.
 */
#include "analysis/WholeSongPass.h"

#include "analysis/LoudnessMeter.h"
#include "decode/DecodingReader.h"

#include <algorithm>

namespace zelvo::Analysis
{
WholeSong decodeWholeSong (juce::AudioFormatManager& formatManager, const juce::File& file,
                           const ExcerptChoice& excerpt, const std::function<bool()>& shouldStop)
{
    WholeSong out;
    auto reader = openForAnalysis (formatManager, file);
    if (reader == nullptr)
        return out;

    const double rate = reader->sampleRate;
    const juce::int64 length = reader->lengthInSamples;
    const int channels = (int) reader->numChannels;
    out.headerSeconds = (double) length / rate;

    const int q = decimationFactor (rate);
    juce::int64 first = length, last = length;
    // Without a chooser, first and last sit at the end, so no excerpt is gathered and its rate
    // stays 0. For example, at 44100 Hz, a start of 30 s and a length of 20 s give frames
    // 1,323,000 up to 2,205,000.
    if (excerpt)
    {
        const auto range = excerpt (out.headerSeconds);
        first = std::min (length, (juce::int64) (rate * range.start));
        last = std::min (first + (juce::int64) (rate * range.length), length);
        out.excerpt.sampleRate = rate / q;
        out.excerpt.samples.reserve ((size_t) std::max<juce::int64> (0, (last - first) / q) + 1);
    }

    // Blocks are laid so that one begins where the excerpt does: its groups
    // of frames then fall exactly where a decode of the excerpt alone puts them.
    const int blockFrames = monoBlockFrames (q);
    juce::AudioBuffer<float> buffer (channels, blockFrames);
    LoudnessMeter meter (channels, rate);

    for (juce::int64 start = 0; start < length;)
    {
        // A stopped pass keeps the excerpt samples gathered so far, without loudness.
        if (shouldStop && shouldStop())
            return out;

        // Before the excerpt, a block is cut at its first frame and may therefore be short. The
        // meter still gets every frame.
        const juce::int64 boundary = start < first ? first : length;
        const int count = (int) std::min<juce::int64> ({ (juce::int64) blockFrames, boundary - start, length - start });
        reader->read (buffer.getArrayOfWritePointers(), channels, start, count);
        meter.add (buffer, count);

        if (start >= first && start < last)
        {
            // Frames past the excerpt's end are left out, and a partial group there is dropped.
            const int inExcerpt = (int) std::min<juce::int64> (count, last - start);
            const float* left = buffer.getReadPointer (0);
            const float* right = buffer.getReadPointer (channels > 1 ? 1 : 0);
            appendMonoGroups (left, right, inExcerpt, q, out.excerpt.samples);
        }
        start += count;
    }

    if (last > first)
        out.excerpt.decodedTo = std::min ((double) last / rate, DecodingReader::decodedSeconds (*reader));
    out.loudness = meter.finish();
    out.decoded = true;
    return out;
}
} // namespace zelvo::Analysis
