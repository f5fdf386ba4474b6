// Decoding a damaged or hostile music file the way playback does: the
// decoder the factory picks for the extension (libmpg123, FFmpeg, or JUCE's
// WAV, AIFF, FLAC and Ogg readers), read in the engine's blocks from the
// start, after a seek, and again from the start.
// Input: one byte choosing the file type (FuzzFormats), one byte choosing
// where to seek (in 256ths of the length), then the file.

#include "FuzzFormats.h"
#include "FuzzInputFile.h"

#include "decode/AudioReaderFactory.h"

namespace
{
// Enough to pass a few codec frames and the FFmpeg reader's cache edges,
// little enough to keep every run short.
constexpr int blockFrames = 4096;
constexpr int blocksPerRead = 3;

struct Formats
{
    Formats() { manager.registerBasicFormats(); }
    juce::AudioFormatManager manager;
};

void readFrom (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, juce::int64 start)
{
    for (int block = 0; block < blocksPerRead; ++block)
        reader.read (&buffer, 0, blockFrames, start + (juce::int64) block * blockFrames, true, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    static Formats formats;

    const auto extension = zelvo::FuzzFormats::pick (data[0]);
    const int seekTo256ths = data[1];
    const auto file = zelvo::FuzzInputFile::write (data + 2, size - 2, extension);

    auto reader = zelvo::createAudioReader (formats.manager, file);
    // What the audio engine refuses to play is never read.
    if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
        return 0;

    // The engine reads into a stereo buffer, whatever the file holds.
    juce::AudioBuffer<float> buffer (2, blockFrames);
    readFrom (*reader, buffer, 0);
    readFrom (*reader, buffer, reader->lengthInSamples / 256 * seekTo256ths);
    readFrom (*reader, buffer, 0);
    return 0;
}
