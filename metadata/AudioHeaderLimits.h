#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** What a music file's header may claim before anything believes it. A
    header is a few bytes that one flipped bit turns into 16,386 channels or
    hours of audio in a file of a megabyte; decoders then loop, allocate or
    play silence on the strength of it. Every reader of headers (decoders,
    tag and audio-property reading, waveform and analysis decoding) checks
    them here first.

    Lengths are bounded by what the file's bytes can hold at the format's
    lowest bit rate:
    - PCM (WAV, AIFF): exactly the bytes of one frame per frame;
    - MP3: 8 kbit/s, the lowest bit rate an MPEG audio frame can declare;
    - everything else (FLAC, Vorbis, Opus, AAC, ALAC, WMA): 256 bit/s, below
      what even digital silence costs in these codecs (the least measured,
      ALAC at 8 kHz mono, takes about 380 bit/s). FLAC also finds its exact
      end from its last frame (FlacStreamEnd). */
class AudioHeaderLimits
{
public:
    static constexpr int maxChannels = 8;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;

    static constexpr double mp3LowestBitRate = 8000.0;
    static constexpr double compressedLowestBitRate = 256.0;

    /** One to eight channels at 8 to 384 kHz: what real music files have. */
    static bool isPlausible (int channels, double sampleRate) noexcept;

    /** The most frames `fileBytes` can hold at `lowestBitsPerSecond` and
        `sampleRate`; 0 for a rate or bit rate that is not above 0. */
    static juce::int64 maxFrames (juce::int64 fileBytes, double sampleRate, double lowestBitsPerSecond) noexcept;

    /** The same as a duration in seconds. */
    static double maxSeconds (juce::int64 fileBytes, double lowestBitsPerSecond) noexcept;
};
} // namespace zelvo
