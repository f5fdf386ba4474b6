#include "DecoderFixtures.h"

#include "metadata/AudioHeaderLimits.h"
#include "metadata/Tags.h"
#include "support/ApeWriter.h"
#include "support/DamagedFiles.h"
#include "support/ShortenWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::DecoderFixtures;

struct Damage
{
    const char* what;
    std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> writes; // offset, bytes
    bool refused; // whether no reader may open the file at all
};

// Offsets in the files ApeWriter makes: a 52-byte descriptor, then the header.
constexpr juce::int64 seekTableBytes = 16, blocksPerFrame = 56, finalFrameBlocks = 60, totalFrames = 64, channels = 70,
                      sampleRate = 72;
const Damage apeDamages[] = {
    { "a seek table of four gigabytes", { { seekTableBytes, { 0xf0, 0xff, 0xff, 0xff } } }, true },
    { "a billion frames", { { totalFrames, { 0, 0, 0, 0x40 } } }, true },
    // Consistent with each other, these would have FFmpeg fill tables of
    // gigabytes before it reads any audio.
    { "fifty million frames and their seek table",
      { { totalFrames, { 0x80, 0xf0, 0xfa, 0x02 } }, { seekTableBytes, { 0x00, 0xc2, 0xeb, 0x0b } } }, true },
    { "no frames", { { totalFrames, { 0, 0, 0, 0 } } }, true },
    { "nine channels", { { channels, { 9, 0 } } }, true },
    { "a rate of 1 Hz", { { sampleRate, { 1, 0, 0, 0 } } }, true },
    { "frames of two billion samples", { { blocksPerFrame, { 0xff, 0xff, 0xff, 0x7f } } }, false },
    { "a last frame of two billion samples", { { finalFrameBlocks, { 0xff, 0xff, 0xff, 0x7f } } }, false },
};

// A damaged Monkey's Audio header makes no reader, or one no longer than the
// file could hold that reads to its end; the tags are bounded the same way.
TEST (ApeDamage, HeadersAreBelievedOnlyWithinTheFile)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto good = DecoderFixtures::get().write ("good.ape", [] (const juce::File& f, const test::Pcm16& p)
                                                    { return test::writeApe (f, p); });
    ASSERT_TRUE (good.existsAsFile());
    const auto size = good.getSize();

    for (const auto& damage : apeDamages)
    {
        SCOPED_TRACE (damage.what);
        const auto file = DecoderFixtures::get().scratchFile ("damaged.ape");
        ASSERT_TRUE (good.copyFileTo (file));
        for (const auto& [offset, bytes] : damage.writes)
            ASSERT_TRUE (test::overwriteBytes (file, offset, bytes));

        const auto reader = createAudioReader (formats, file);
        if (damage.refused)
        {
            EXPECT_EQ (reader, nullptr);
        }
        if (reader != nullptr)
        {
            EXPECT_LE (reader->lengthInSamples,
                       AudioHeaderLimits::maxFrames (size, reader->sampleRate, AudioHeaderLimits::compressedLowestBitRate));
            const auto block = test::readAt (*reader, 0, 4096);
            EXPECT_TRUE (test::allFinite (block));
        }

        SongTags tags;
        if (readTags (file, tags))
        {
            EXPECT_LE (tags.duration, AudioHeaderLimits::maxSeconds (size, AudioHeaderLimits::compressedLowestBitRate));
        }
    }
}

// A file cut off midway plays what it holds, exactly, and then ends.
TEST (ApeShortenDamage, CutOffFilesPlayWhatTheyHold)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto& source = DecoderFixtures::get().source (2);
    const std::pair<const char*, DecoderFixtures::Writer> writers[] = {
        { "whole.ape", [] (const juce::File& f, const test::Pcm16& p) { return test::writeApe (f, p); } },
        { "whole.shn", [] (const juce::File& f, const test::Pcm16& p) { return test::writeShorten (f, p); } },
    };
    for (const auto& [name, writer] : writers)
    {
        SCOPED_TRACE (name);
        const auto whole = DecoderFixtures::get().write (name, writer);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = DecoderFixtures::get().scratchFile (juce::String ("cut") + whole.getFileExtension());
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 2));

        const auto reader = createAudioReader (formats, cut);
        ASSERT_NE (reader, nullptr);
        const auto decoded = test::readSequentially (*reader);
        EXPECT_TRUE (test::allFinite (decoded));
        // The first frame of audio (the first 1.6 s) lies wholly in the first half.
        EXPECT_LT (test::maxDifference (decoded, 0, source, 0, DecoderFixtures::sampleRate), 1e-6f);
        EXPECT_TRUE (test::allZero (decoded, decoded.getNumSamples() - 1000, 1000));
    }
}
} // namespace
} // namespace zelvo
