#pragma once

#include "decode/AudioReaderFactory.h"
#include "support/Pcm16.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::test
{
/** Short music files made from a known signal, each encoded by the ffmpeg
    command-line tool the first time a test asks for it and kept for the rest
    of the test program. The signal is a pair of chirps and a tone, quantised
    to 16 bits, so that every frame differs from its neighbours and an
    off-by-one position shows. */
class DecoderFixtures
{
public:
    static constexpr int sampleRate = 44100;
    static constexpr int lengthInFrames = 4 * sampleRate;

    static DecoderFixtures& get();

    /** The signal as float, exactly what a lossless decoder must return. */
    const juce::AudioBuffer<float>& source (int channels) const { return channels == 1 ? mono : stereo; }

    /** The file `name` encoded with the given ffmpeg output options from the
        mono or stereo signal; an invalid File if encoding failed. */
    juce::File encode (const juce::String& name, const std::vector<std::string>& ffmpegOptions, int channels = 2);

    /** The stereo signal as Ogg FLAC made by `flac --ogg`, whose headers
        differ from FFmpeg's (a seek table and padding after the comment). */
    juce::File encodeOggFlacWithFlacTool (const juce::String& name);

    /** The file `name` made from the stereo signal by an encoder of its own:
        `command` is followed by a WAV file of the signal and the output's name. */
    juce::File encodeWith (const juce::String& name, const std::vector<std::string>& command);

    /** The file `name` written from the mono or stereo signal by one of the
        tests' own writers, for formats no Debian tool encodes. */
    using Writer = std::function<bool (const juce::File&, const Pcm16&)>;
    juce::File write (const juce::String& name, const Writer& writer, int channels = 2);


    /** A fresh file in the fixture folder, for copies and damaged variants. */
    juce::File scratchFile (const juce::String& name) const;

    /** The first path on $PATH that holds an executable `program`. */
    static std::string findProgram (const std::string& program);

private:
    DecoderFixtures();

    juce::File writeSource (int channels);
    // Runs the encoder `command`, followed by the output's path, once.
    juce::File run (std::vector<std::string> command, const juce::String& name);

    juce::File folder;
    juce::AudioBuffer<float> stereo, mono;
    juce::File stereoRaw, monoRaw;
};

/** A test over a table of files: `file` is opened through the reader factory
    as the player opens it. */
template <typename Param>
class DecodedFileTest : public ::testing::TestWithParam<Param>
{
protected:
    DecodedFileTest() { formats.registerBasicFormats(); }

    std::unique_ptr<juce::AudioFormatReader> open()
    {
        auto reader = createAudioReader (formats, file);
        EXPECT_NE (reader, nullptr);
        return reader;
    }

    juce::AudioFormatManager formats;
    juce::File file;
};

/** Everything `reader` decodes from 0 to its length, read front to back in
    blocks the way the playback engine reads. */
juce::AudioBuffer<float> readSequentially (juce::AudioFormatReader& reader, int blockSize = 4096);

/** Reads `numFrames` frames at `start` into a fresh buffer with as many
    channels as the reader. */
juce::AudioBuffer<float> readAt (juce::AudioFormatReader& reader, juce::int64 start, int numFrames);

/** Largest absolute difference between a's frames [aStart, aStart + n) and
    b's frames [bStart, bStart + n) over the channels both have. */
float maxDifference (const juce::AudioBuffer<float>& a, int aStart,
                     const juce::AudioBuffer<float>& b, int bStart, int n);

/** Normalised correlation of one channel of a, delayed by `lag`, against b. */
double correlation (const juce::AudioBuffer<float>& decoded, const juce::AudioBuffer<float>& original,
                    int channel, int lag);

/** The lag in [0, maxLag] at which `decoded` best matches `original`. */
int bestLag (const juce::AudioBuffer<float>& decoded, const juce::AudioBuffer<float>& original, int maxLag);

/** One read of a seek test, and why it is there. */
struct ReadStep
{
    juce::int64 start;
    int frames;
    const char* why;
};

/** Makes the reads in turn and expects each to give what a straight read
    from the start gave (`reference`), within `tolerance`. */
void expectReadsMatch (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& reference,
                       const std::vector<ReadStep>& steps, float tolerance);

/** The reads a player makes of a song at `sampleRate`: jumps forward and
    back, reads that continue the last one, a read of a few frames and reads
    from the very start; those that end within `length` frames. */
std::vector<ReadStep> seekSteps (double sampleRate, juce::int64 length);

/** A read straddling the end gives the last frames and then silence, one
    far beyond the end gives silence, and a read in the middle afterwards
    gives the song again. */
void expectReadsAcrossTheEnd (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& reference, float tolerance);

bool allFinite (const juce::AudioBuffer<float>& buffer);
bool allZero (const juce::AudioBuffer<float>& buffer, int start, int numFrames);
} // namespace zelvo::test
