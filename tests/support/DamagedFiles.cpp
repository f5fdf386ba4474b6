/*
 * Helpers that make broken audio files for tests. writeAudioFile writes a valid file with a JUCE
 * writer, and offsetOf finds the byte offset of a four-byte chunk name in it. The overwrite
 * helpers then replace bytes in place, and extendSparse changes the file's length. Each function
 * opens the file afresh, so the functions share no state and can be called in any order.
 */
#include "support/DamagedFiles.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace zelvo::test
{
bool writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                     double sampleRate)
{
    // Deleted first because JUCE's output stream on an existing file keeps the old bytes and
    // appends after them.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
        return false;
    // Released only once a writer exists, so a failed createWriterFor still frees the stream
    // through the unique_ptr.
    stream.release(); // the writer owns the stream now

    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::int64 offsetOf (const juce::File& file, const char* id)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 4)
        return -1;
    const auto* data = static_cast<const char*> (bytes.getData());
    // Scans byte by byte, so a match inside sample data counts if it comes first; a 10-byte file
    // is checked at offsets 0 to 6.
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, id, 4) == 0)
            return (juce::int64) i;
    return -1;
}

bool overwriteBytes (const juce::File& file, juce::int64 offset, const std::vector<juce::uint8>& bytes)
{
    juce::FileOutputStream out (file);
    // An existing file opens positioned at its end; setPosition moves back to `offset`, so bytes
    // are replaced, not appended.
    if (out.failedToOpen() || ! out.setPosition (offset))
        return false;
    return out.write (bytes.data(), bytes.size());
}

bool overwriteBigEndian16 (const juce::File& file, juce::int64 offset, juce::uint16 value)
{
    return overwriteBytes (file, offset, { (juce::uint8) (value >> 8), (juce::uint8) value });
}

bool overwriteLittleEndian16 (const juce::File& file, juce::int64 offset, juce::uint16 value)
{
    return overwriteBytes (file, offset, { (juce::uint8) value, (juce::uint8) (value >> 8) });
}

bool overwriteBigEndian32 (const juce::File& file, juce::int64 offset, juce::uint32 value)
{
    return overwriteBytes (file, offset, { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16),
                                           (juce::uint8) (value >> 8), (juce::uint8) value });
}

bool overwriteLittleEndian32 (const juce::File& file, juce::int64 offset, juce::uint32 value)
{
    return overwriteBytes (file, offset, { (juce::uint8) value, (juce::uint8) (value >> 8),
                                           (juce::uint8) (value >> 16), (juce::uint8) (value >> 24) });
}

bool extendSparse (const juce::File& file, juce::int64 size)
{
    // POSIX truncate sets the length exactly: growing it leaves a range that reads back as zeros,
    // and a smaller size would cut the file.
    return ::truncate (file.getFullPathName().toRawUTF8(), (off_t) size) == 0;
}
} // namespace zelvo::test
