/*
 * Wraps each decoder's decodeFrames in a read that clips the request to the song, keeps only as
 * many frames as the decoder reports, and zero-fills the rest. It also tracks the furthest frame
 * decoded, so that decodedSeconds can report a stream's true length.
 */
#include "decode/DecodingReader.h"

#include "decode/ReaderChannels.h"

#include <algorithm>

namespace zelvo
{
DecodingReader::DecodingReader (const juce::String& formatName)
    : juce::AudioFormatReader (nullptr, formatName)
{
    bitsPerSample = 32;
    usesFloatingPointData = true;
}

bool DecodingReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                  juce::int64 startSampleInFile, int numSamples)
{
    int done = 0;
    if (valid && startSampleInFile >= 0 && startSampleInFile < lengthInSamples && numSamples > 0)
    {
        // Example: with lengthInSamples 1000, start 990 and numSamples 64, inside is 10, so the
        // other 54 frames are cleared below.
        const auto inside = (int) std::min ((juce::int64) numSamples, lengthInSamples - startSampleInFile);
        done = juce::jlimit (0, inside, decodeFrames (destChannels, numDestChannels, startOffsetInDestBuffer,
                                                      startSampleInFile, inside));
        if (done > 0)
            furthest = std::max (furthest, startSampleInFile + done);
    }

    clearFrames (destChannels, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);
    return true;
}

double DecodingReader::decodedSeconds (const juce::AudioFormatReader& reader)
{
    if (! (reader.sampleRate > 0))
        return 0.0;
    auto frames = reader.lengthInSamples;
    // For a decoder that has not been read to its end, this gives less than the header's length.
    if (const auto* decoding = dynamic_cast<const DecodingReader*> (&reader))
        frames = std::min (frames, decoding->furthest);
    return (double) frames / reader.sampleRate;
}
} // namespace zelvo
