#pragma once

#include "DecoderFixtures.h"
#include "support/DsdWriter.h"

#include <ostream>
#include <string>
#include <vector>

namespace zelvo::test
{
/** One kind of file the decoders read, made from DecoderFixtures' signal:
    every extension of the table of types, and the other codecs its
    containers commonly hold. */
struct FormatCase
{
    const char* label;
    const char* fileName;
    std::vector<std::string> ffmpegOptions;
    const char* readerName;
    bool lossless;
    int minLag, maxLag;  // frames of encoder delay the decoded audio keeps in front
    int maxExtraFrames;  // frames the reported length may exceed the signal by
    // How far a read after a seek may stray from a straight read: nothing for
    // PCM and lossless codecs, float rounding for MP3 (libmpg123 rebuilds its
    // filter state in another order), under one 16-bit step for AAC and WMA,
    // whose decoders start afresh a little before the wanted frame.
    float seekTolerance;
    // Codecs that run at a rate of their own (Opus at 48 kHz) give the
    // signal resampled: its length and level are checked.
    int rate = DecoderFixtures::sampleRate;
    // Made by the flac tool (flac --ogg) from a WAV rather than by ffmpeg.
    bool flacTool = false;
    // For formats FFmpeg does not encode: the encoder and its options.
    std::vector<std::string> encoder = {};
    // For formats no Debian tool encodes: one of the tests' own writers.
    DecoderFixtures::Writer writer = {};
};

inline std::ostream& operator<< (std::ostream& out, const FormatCase& c) { return out << c.label; }

const std::vector<FormatCase>& formatCases();

/** The case's file, made the first time a test asks for it; an invalid File
    when its encoder failed. */
juce::File makeFormatFile (const FormatCase& c);

/** The chirps of DecoderFixtures' signal, a little quieter, as a function of
    time for the DSD writers: the same position shows in the same sound. */
double dsdChirps (int channel, double seconds);

// Not a whole number of blocks, nor of output frames: the header's count rules.
constexpr juce::int64 dsdChirpSamples = 4 * (juce::int64) DsdContent::rate + 1234;

/** dsdChirps for dsdChirpSamples, written by writeDsf or writeDff. */
bool writeDsdChirps (const juce::File& file, bool (*write) (const juce::File&, const DsdContent&));
} // namespace zelvo::test
