/*
 * Builds, caches and reloads a seek-bar outline of 1800 bins, each with a peak byte and an RMS
 * byte. computeWaveform bins every frame the header promises through binFrames. It bins again over
 * the decoded length when the stream ends more than half a second short. loadWaveform and
 * storeWaveform move the outline through the waveforms table as a 3600-byte blob keyed by song id
 * and file modification time.
 */
#include "analysis/Waveform.h"

#include "decode/AudioReaderFactory.h"
#include "decode/DecodingReader.h"
#include "library/Database.h"
#include "library/WaveformsTable.h"
#include "metadata/AudioHeaderLimits.h"

#include <algorithm>
#include <cmath>

namespace zelvo
{
namespace
{
// shouldStop is asked once per block, so a stop takes effect within 65536 frames.
constexpr int blockFrames = 65536;

// Levels at or above 1 give 255. A level of 0.5 gives 127.5, which rounds to the even 128.
juce::uint8 toByte (double level)
{
    // Nearest integer with halves to even, as the default rounding mode does.
    const double scaled = std::nearbyint (std::min (level, 1.0) * 255.0);
    return (juce::uint8) juce::jlimit (0.0, 255.0, scaled);
}
} // namespace

juce::MemoryBlock Waveform::toBlob() const
{
    // Zero-filled, so a short vector leaves zero bytes after its values, and an empty waveform
    // stores 3600 zeros.
    juce::MemoryBlock blob (storedSize, true);
    auto* bytes = static_cast<juce::uint8*> (blob.getData());
    std::copy_n (peak.begin(), std::min (peak.size(), (size_t) numBins), bytes);
    std::copy_n (rms.begin(), std::min (rms.size(), (size_t) numBins), bytes + numBins);
    return blob;
}

Waveform Waveform::fromBlob (const juce::MemoryBlock& blob)
{
    Waveform waveform;
    if (blob.getSize() != storedSize)
        return waveform;

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    waveform.peak.assign (bytes, bytes + numBins);
    waveform.rms.assign (bytes + numBins, bytes + storedSize);
    return waveform;
}

namespace
{
// Bins the first `length` frames of the reader; empty when stopped.
Waveform binFrames (juce::AudioFormatReader& reader, juce::int64 length, const std::function<bool()>& shouldStop)
{
    // A frame's level is the larger absolute value of its first two channels.
    const int channels = (int) std::min<unsigned int> (reader.numChannels, 2);
    std::vector<float> maxValue (Waveform::numBins, 0.0f);
    std::vector<double> sumSquares (Waveform::numBins, 0.0);
    std::vector<int> frames (Waveform::numBins, 0);
    juce::AudioBuffer<float> buffer (channels, blockFrames);

    for (juce::int64 start = 0; start < length; start += blockFrames)
    {
        if (shouldStop && shouldStop())
            return {};

        const int count = (int) std::min<juce::int64> (blockFrames, length - start);
        reader.read (&buffer, 0, count, start, true, channels == 2);

        const float* left = buffer.getReadPointer (0);
        const float* right = channels == 2 ? buffer.getReadPointer (1) : nullptr;
        for (int i = 0; i < count; ++i)
        {
            const juce::int64 f = start + i;
            // With 18000 frames, frames 0 to 9 go to bin 0 and frame 17999 goes to bin 1799. With
            // fewer than 1800 frames, some bins receive none and stay 0.
            const auto bin = (size_t) std::min<juce::int64> (f * Waveform::numBins / length, Waveform::numBins - 1);
            float v = std::abs (left[i]);
            if (right != nullptr)
                v = std::max (v, std::abs (right[i]));
            maxValue[bin] = std::max (maxValue[bin], v);
            sumSquares[bin] += (double) v * (double) v;
            frames[bin] += 1;
        }
    }

    Waveform waveform;
    waveform.peak.resize (Waveform::numBins);
    waveform.rms.resize (Waveform::numBins);
    for (size_t bin = 0; bin < (size_t) Waveform::numBins; ++bin)
    {
        waveform.peak[bin] = toByte (maxValue[bin]);
        // A bin with no frames would divide by zero, so its RMS is 0.
        waveform.rms[bin] = frames[bin] > 0 ? toByte (std::sqrt (sumSquares[bin] / frames[bin])) : 0;
    }
    return waveform;
}
} // namespace

Waveform computeWaveform (juce::AudioFormatManager& formatManager, const juce::File& file,
                          const std::function<bool()>& shouldStop)
{
    auto reader = createAudioReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0
        || ! AudioHeaderLimits::isPlausible ((int) reader->numChannels, reader->sampleRate))
        return {};

    auto waveform = binFrames (*reader, reader->lengthInSamples, shouldStop);
    if (waveform.isEmpty())
        return waveform;

    // A stream that ends well before its header says is binned again over
    // what it really holds, so that the outline spans the song as it plays.
    waveform.decodedSeconds = DecodingReader::decodedSeconds (*reader);
    const auto decodedFrames = (juce::int64) std::llround (waveform.decodedSeconds * reader->sampleRate);
    // Half a second of frames: at 44100 Hz the decoded count must fall more than 22050 frames
    // short of the header.
    if (decodedFrames > 0 && decodedFrames < reader->lengthInSamples - (juce::int64) (reader->sampleRate / 2))
    {
        const auto seconds = waveform.decodedSeconds;
        waveform = binFrames (*reader, decodedFrames, shouldStop);
        // A second pass that is stopped gives an empty waveform with no duration.
        waveform.decodedSeconds = waveform.isEmpty() ? 0.0 : seconds;
    }
    return waveform;
}

Waveform loadWaveform (Database& db, juce::int64 songId, juce::int64 fileMtime)
{
    const auto stored = WaveformsTable (db).find (songId, fileMtime);
    return stored ? Waveform::fromBlob (*stored) : Waveform {};
}

void storeWaveform (Database& db, juce::int64 songId, juce::int64 fileMtime, const Waveform& waveform)
{
    // Only a whole waveform is cached; anything else would read back as a
    // different picture than the one that was computed.
    if (waveform.peak.size() != (size_t) Waveform::numBins || waveform.rms.size() != (size_t) Waveform::numBins)
        return;

    WaveformsTable (db).store (songId, fileMtime, waveform.toBlob());
}
} // namespace zelvo
