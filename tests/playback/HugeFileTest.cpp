#include "DecoderFixtures.h"

#include "decode/AudioReaderFactory.h"
#include "support/DamagedFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace zelvo
{
namespace
{
enum class Tail
{
    sparse,  // a hole up to 4 GiB, as `truncate` makes
    zeros    // zero bytes really written, as a failed copy leaves
};

struct HugeCase
{
    const char* name;
    const char* fileName;
    std::vector<std::string> ffmpegOptions;
    Tail tail;
    bool unknownFlacLength = false;
};

void PrintTo (const HugeCase& c, std::ostream* os) { *os << c.name; }

constexpr juce::int64 headBytes = 4096;
constexpr juce::int64 sparseSize = (juce::int64) 4 << 30;
constexpr juce::int64 writtenZeros = (juce::int64) 24 << 20;

// The first 4 KB of a real file of the kind, then a tail with no audio in it.
juce::File makeHugeFile (const HugeCase& c)
{
    auto& fixtures = test::DecoderFixtures::get();
    const auto source = fixtures.encode (c.fileName, c.ffmpegOptions);
    if (! source.existsAsFile())
        return {};

    juce::MemoryBlock head;
    source.loadFileAsData (head);
    head.setSize ((size_t) std::min<juce::int64> (headBytes, (juce::int64) head.getSize()));

    if (c.unknownFlacLength)
    {
        // STREAMINFO's 36-bit total of samples, from the low nibble of byte 21
        // on: zero means "not known", which makes a reader count the frames.
        auto* bytes = static_cast<juce::uint8*> (head.getData());
        bytes[21] &= 0xf0;
        for (int i = 22; i < 26; ++i)
            bytes[i] = 0;
    }

    const auto file = fixtures.scratchFile (juce::String ("huge-") + c.name + juce::String (c.fileName).fromLastOccurrenceOf (".", true, false));
    file.deleteFile();
    if (! file.replaceWithData (head.getData(), head.getSize()))
        return {};

    if (c.tail == Tail::sparse)
    {
        if (! test::extendSparse (file, sparseSize))
            return {};
    }
    else
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return {};
        out.setPosition (out.getFile().getSize());
        const juce::HeapBlock<char> zeros ((size_t) 1 << 20, true);
        for (juce::int64 written = 0; written < writtenZeros; written += 1 << 20)
            out.write (zeros, (size_t) 1 << 20);
    }
    return file;
}

class HugeFile : public ::testing::TestWithParam<HugeCase>
{
};

// Opening such a file and decoding all of it ends as soon as the real bytes
// do, instead of hunting for frames through gigabytes of nothing. What it
// decodes is at most the song the head came from.
TEST_P (HugeFile, IsOpenedAndReadToItsEndAtOnce)
{
    const auto file = makeHugeFile (GetParam());
    ASSERT_TRUE (file.existsAsFile());

    auto result = std::async (std::launch::async, [file]
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto reader = createAudioReader (formats, file);
        if (reader == nullptr)
            return (juce::int64) 0;
        test::readSequentially (*reader);
        return reader->lengthInSamples;
    });

    // Generous for a loaded machine; before, the MP3 alone took many minutes.
    ASSERT_EQ (result.wait_for (std::chrono::seconds (60)), std::future_status::ready)
        << "still decoding " << file.getFileName();
    EXPECT_LE (result.get(), (juce::int64) test::DecoderFixtures::lengthInFrames + test::DecoderFixtures::sampleRate);
    file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (
    Tails, HugeFile,
    ::testing::Values (
        HugeCase { "mp3Sparse", "huge.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, Tail::sparse },
        HugeCase { "mp3Zeros", "huge.mp3", { "-c:a", "libmp3lame", "-b:a", "128k" }, Tail::zeros },
        HugeCase { "flacSparse", "huge.flac", { "-c:a", "flac" }, Tail::sparse },
        HugeCase { "flacUnknownLengthSparse", "huge.flac", { "-c:a", "flac" }, Tail::sparse, true },
        HugeCase { "flacUnknownLengthZeros", "huge.flac", { "-c:a", "flac" }, Tail::zeros, true },
        HugeCase { "oggSparse", "huge.ogg", { "-c:a", "libvorbis" }, Tail::sparse },
        HugeCase { "adtsSparse", "huge.aac", { "-c:a", "aac", "-f", "adts" }, Tail::sparse },
        HugeCase { "adtsZeros", "huge.aac", { "-c:a", "aac", "-f", "adts" }, Tail::zeros },
        HugeCase { "m4aSparse", "huge.m4a", { "-c:a", "aac", "-movflags", "+faststart" }, Tail::sparse }),
    [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace zelvo
