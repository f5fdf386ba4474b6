/*
 * Tests TrackEncoder by encoding stereo 16-bit audio to FLAC and AAC files and reading them back
 * through createAudioReader. FLAC must come back sample for sample. AAC must correlate closely
 * with the input at about the promised bit rate. Creating an encoder, or writing with it, must
 * fail where the file cannot be made or the disk is full. encode() feeds the audio in blocks that
 * do not divide the track evenly, then calls finish().
 */
#include "cd/DiscImages.h"
#include "cd/TrackEncoder.h"
#include "decode/AudioReaderFactory.h"
#include "support/TempFolder.h"
#include <gtest/gtest.h>
#include <cmath>

namespace zelvo
{
namespace
{
// The format manager is built once, registers its formats on first use, and is shared by every
// test.
std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        formats.registerBasicFormats();
    return createAudioReader (formats, file);
}

// Writes in uneven blocks, as the importer's last block of a track is.
bool encode (TrackEncoder& encoder, const std::vector<int16_t>& audio)
{
    // Samples are interleaved left, right, so frames are half the sample count. Blocks are 26 *
    // 588 + 17 = 15305 frames, so the last one is usually shorter. Writing stops at the first
    // failed write, and finish() gives the final result.
    const int frames = (int) audio.size() / 2;
    for (int done = 0; done < frames;)
    {
        const int n = std::min (26 * 588 + 17, frames - done);
        if (! encoder.write (audio.data() + 2 * (size_t) done, n))
            return false;
        done += n;
    }
    return encoder.finish();
}

TEST (TrackEncoder, FlacDecodesBackBitExact)
{
    test::TempFolder folder;
    auto audio = test::sectorAudio (300, 7);
    // The first frame is forced to the extremes -32768 and 32767 to check that the full range
    // survives.
    audio[0] = -32768;
    audio[1] = 32767;
    const auto file = folder.file ("t.flac");
    auto encoder = TrackEncoder::create (CdFormat::flac, file);
    ASSERT_NE (encoder, nullptr);
    ASSERT_TRUE (encode (*encoder, audio));

    auto reader = open (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    ASSERT_EQ (reader->lengthInSamples, (juce::int64) audio.size() / 2);
    const int frames = (int) audio.size() / 2;
    std::vector<int> left ((size_t) frames), right ((size_t) frames);
    int* channels[] = { left.data(), right.data() };
    ASSERT_TRUE (reader->read (channels, 2, 0, frames, false));
    int mismatches = 0;
    // The reader returns 32-bit integers with the 16-bit value in the top bits, so shifting right
    // by 16 recovers the original sample.
    for (int i = 0; i < frames; ++i)
        mismatches += (left[(size_t) i] >> 16) != audio[2 * (size_t) i] || (right[(size_t) i] >> 16) != audio[2 * (size_t) i + 1];
    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (left[0], std::numeric_limits<int>::min()); // -32768 reaches the writer as the lowest 32-bit value
}

TEST (TrackEncoder, AacDecodesCloseToTheInput)
{
    ASSERT_TRUE (TrackEncoder::isAacAvailable());
    test::TempFolder folder;
    // Five seconds of a 440 Hz tone on the left channel and a 660 Hz tone on the right.
    const int frames = 44100 * 5;
    std::vector<int16_t> audio ((size_t) frames * 2);
    for (int i = 0; i < frames; ++i)
    {
        audio[2 * (size_t) i] = (int16_t) (std::sin (i * 2.0 * juce::MathConstants<double>::pi * 440.0 / 44100.0) * 12000.0);
        audio[2 * (size_t) i + 1] = (int16_t) (std::sin (i * 2.0 * juce::MathConstants<double>::pi * 660.0 / 44100.0) * 9000.0);
    }
    const auto file = folder.file ("t.m4a");
    auto encoder = TrackEncoder::create (CdFormat::aac, file);
    ASSERT_NE (encoder, nullptr);
    ASSERT_TRUE (encode (*encoder, audio));

    auto reader = open (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // The decoded length may differ from the input by up to one 1024-frame AAC block.
    EXPECT_NEAR ((double) reader->lengthInSamples, (double) frames, 1024.0);

    juce::AudioBuffer<float> decoded (2, frames);
    decoded.clear();
    // Reads no more frames than the file holds; the buffer was cleared first, so any shortfall
    // reads as silence.
    reader->read (&decoded, 0, (int) std::min ((juce::int64) frames, reader->lengthInSamples), 0, true, true);
    for (int ch = 0; ch < 2; ++ch)
    {
        double xy = 0, xx = 0, yy = 0;
        // Leaves out 4096 frames at each end. xy / sqrt(xx * yy) is the normalised correlation,
        // which is 1 for a perfect copy whatever the overall gain.
        for (int i = 4096; i < frames - 4096; ++i)
        {
            const double x = audio[2 * (size_t) i + (size_t) ch] / 32768.0;
            const double y = decoded.getSample (ch, i);
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        EXPECT_GT (xy / std::sqrt (xx * yy), 0.99) << "channel " << ch;
    }

    // 192 kbit/s: five seconds take about 120 kB.
    const double kbits = (double) file.getSize() * 8.0 / 1000.0 / 5.0;
    // The measured rate must fall between 150 and 240 kbit/s.
    EXPECT_GT (kbits, 150.0);
    EXPECT_LT (kbits, 240.0);
}

TEST (TrackEncoder, AFullDiskIsAFailure)
{
    // /dev/full opens but fails every write. Either create returns null, or encoding must report
    // failure.
    const juce::File full ("/dev/full");
    ASSERT_TRUE (full.exists());
    const auto audio = test::sectorAudio (200, 3);
    for (const auto format : { CdFormat::flac, CdFormat::aac })
    {
        auto encoder = TrackEncoder::create (format, full);
        if (encoder == nullptr)
            continue; // refusing at once is a failure too
        EXPECT_FALSE (encode (*encoder, audio)) << TrackEncoder::extension (format);
    }
}

// A file in a folder that does not exist cannot be created, so create gives null for both formats.
TEST (TrackEncoder, NoEncoderWhereTheFileCannotBeCreated)
{
    for (const auto format : { CdFormat::flac, CdFormat::aac })
        EXPECT_EQ (TrackEncoder::create (format, juce::File ("/nonexistent-folder/t.x")), nullptr);
}

TEST (TrackEncoder, NamesOfTheFormats)
{
    EXPECT_EQ (TrackEncoder::extension (CdFormat::flac), ".flac");
    EXPECT_EQ (TrackEncoder::extension (CdFormat::aac), ".m4a");
    EXPECT_EQ (TrackEncoder::label (CdFormat::flac), "FLAC (lossless, about 25 MB a song)");
    EXPECT_EQ (TrackEncoder::label (CdFormat::aac), "AAC 192 kbps (about 6 MB a song)");
}
} // namespace
} // namespace zelvo
