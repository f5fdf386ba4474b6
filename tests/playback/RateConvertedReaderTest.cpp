/*
 * Checks that RateConvertedReader turns a 32-bit WAV tone at one rate into stereo at another,
 * keeping the tone's level and the song's length, and that reading it in small blocks gives the
 * same samples as one large read. Each case writes a two-second 1 kHz tone at 0.5, wraps its
 * reader, reads it whole and measures it, then reads it again in 333-frame blocks and compares the
 * two frame by frame.
 */
#include "PlaybackSignals.h"

#include "playback/RateConvertedReader.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
namespace signals = test::signals;

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The stream is handed to the reader with ownership; with true it is deleted even when opening
    // fails.
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader, int blockSize)
{
    // Always two channels, as the converted reader reports two even for a mono file; each block
    // lands in the same frames it is read from, and a failed block is recorded but the loop goes
    // on.
    juce::AudioBuffer<float> out (2, (int) reader.lengthInSamples);
    for (int at = 0; at < out.getNumSamples(); at += blockSize)
        EXPECT_TRUE (reader.read (&out, at, juce::jmin (blockSize, out.getNumSamples() - at), at, true, true));
    return out;
}

// A song converted to another rate keeps its pitch, level and length, and
// any block of it reads the same whatever was read before: the read-ahead
// and every seek read it in blocks of their own.
TEST (RateConvertedReader, KeepsPitchAndLengthAndReadsTheSameInAnyBlocks)
{
    struct Case
    {
        double from, to;
        int channels;
    };
    for (const auto& c : { Case { 44100.0, 48000.0, 2 }, Case { 48000.0, 44100.0, 1 }, Case { 96000.0, 44100.0, 2 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + ", " + juce::String (c.channels) + " channels");
        test::TempFolder folder;
        const auto file = folder.file ("tone.wav");
        ASSERT_TRUE (test::writeWavFile (file, signals::tone (1000.0, 0.5f, 2.0, c.from, c.channels), c.from, 32));

        RateConvertedReader reader (openWav (file), c.to);
        EXPECT_EQ (reader.sampleRate, c.to);
        EXPECT_EQ (reader.numChannels, 2u);
        // For example, 96 kHz to 44.1 kHz: 192000 source frames become 88200, give or take one.
        EXPECT_NEAR ((double) reader.lengthInSamples, 2.0 * c.to, 1.0);

        const auto whole = readAll (reader, 100000);
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (signals::toneAmplitude (whole, channel, (int) c.to / 2, (int) c.to / 2, 1000.0, c.to), 0.5, 0.005);
            EXPECT_NEAR (signals::peak (whole, channel, (int) c.to / 4, (int) c.to), 0.5f, 0.01f);
        }

        // 333 divides no case's length: 96000 frames end with a 96-frame block, 88200 with a
        // 288-frame one.
        const auto blocks = readAll (reader, 333);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < whole.getNumSamples(); ++i)
                ASSERT_NEAR (blocks.getSample (channel, i), whole.getSample (channel, i), 1.0e-6f) << "frame " << i;
    }
}
} // namespace
} // namespace zelvo
