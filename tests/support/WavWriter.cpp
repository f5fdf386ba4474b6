/*
 * Writes WAV files for tests, either encoding a buffer with JUCE or hand-building a 44-byte PCM
 * header followed by a zero-filled hole.
 */
#include "support/WavWriter.h"

#include <filesystem>
#include <system_error>

namespace zelvo::test
{
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    // Deleted first because createOutputStream appends to an existing file rather than truncating
    // it.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return false;
    // Released only once the writer exists, so a failed writer leaves the stream to its
    // unique_ptr.
    stream.release(); // the writer owns the stream now

    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

bool writeLongSilentWavFile (const juce::File& file, double sampleRate, int numChannels, juce::int64 numFrames)
{
    // Two bytes per 16-bit sample: 44100 stereo frames give 44100 × 2 × 2 = 176400 bytes.
    const auto dataBytes = (juce::uint32) (numFrames * numChannels * 2);
    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    header.writeInt ((int) (36 + dataBytes));
    header.write ("WAVEfmt ", 8);
    header.writeInt (16);
    header.writeShort (1); // PCM
    header.writeShort ((short) numChannels);
    header.writeInt ((int) sampleRate);
    header.writeInt ((int) sampleRate * numChannels * 2);
    header.writeShort ((short) (numChannels * 2));
    header.writeShort (16);
    header.write ("data", 4);
    header.writeInt ((int) dataBytes);

    if (! file.replaceWithData (header.getData(), header.getDataSize()))
        return false;

    std::error_code error;
    std::filesystem::resize_file (file.getFullPathName().toStdString(), header.getDataSize() + dataBytes, error);
    return ! error;
}
} // namespace zelvo::test
