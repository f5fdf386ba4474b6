/*
 * Checks the tests' own APE and Shorten writers by decoding their files with the ffmpeg program
 * and comparing every 16-bit sample. Each WriterCase pairs a file extension and a channel count
 * with a writing function. The parameterised test turns the shared fixture source into 16-bit PCM,
 * writes it into a temporary folder, and decodes it. It fails on a length mismatch or reports the
 * first interleaved sample that differs.
 */
#include "DecoderFixtures.h"

#include "support/ApeWriter.h"
#include "support/ShortenWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::DecoderFixtures;

// What the ffmpeg program decodes from `file`: 16-bit samples, interleaved.
std::vector<juce::int16> decodedByFfmpeg (const juce::File& file, const juce::File& folder)
{
    // The raw output goes into `folder`, named after the input file.
    const auto raw = folder.getChildFile (file.getFileNameWithoutExtension() + ".raw");
    juce::ChildProcess ffmpeg;
    // ffmpeg is found by name on the search path. -y overwrites a raw file left from an earlier
    // run, and crccheck+explode turns any failed frame check into an error exit. Failing to start,
    // running past 60 seconds, or exiting nonzero all give an empty vector.
    if (! ffmpeg.start (juce::StringArray { "ffmpeg", "-nostdin", "-v", "error", "-y", "-err_detect", "crccheck+explode",
                                            "-i", file.getFullPathName(), "-f", "s16le", raw.getFullPathName() },
                        0)
        || ! ffmpeg.waitForProcessToFinish (60000) || ffmpeg.getExitCode() != 0)
        return {};
    juce::MemoryBlock bytes;
    raw.loadFileAsData (bytes);
    const auto* samples = static_cast<const juce::int16*> (bytes.getData());
    // The bytes are read two at a time as int16 in host order, while ffmpeg writes s16le.
    return { samples, samples + bytes.getSize() / 2 };
}

struct WriterCase
{
    const char* label;
    const char* extension;
    int channels;
    // Writes the given samples to the file and returns whether it succeeded.
    std::function<bool (const juce::File&, const test::Pcm16&)> write;
};

std::ostream& operator<< (std::ostream& out, const WriterCase& c) { return out << c.label; }

// Frames smaller than the encoders' own make the file hold several, and a
// last one that is shorter.
const WriterCase writerCases[] = {
    { "apeStereo", ".ape", 2, [] (const juce::File& f, const test::Pcm16& p) { return test::writeApe (f, p, nullptr, 40000); } },
    { "apeMono", ".ape", 1, [] (const juce::File& f, const test::Pcm16& p) { return test::writeApe (f, p, nullptr, 40000); } },
    { "shortenStereo", ".shn", 2, [] (const juce::File& f, const test::Pcm16& p) { return test::writeShorten (f, p); } },
    { "shortenMono", ".shn", 1, [] (const juce::File& f, const test::Pcm16& p) { return test::writeShorten (f, p); } },
    { "shortenAiff", ".shn", 2, [] (const juce::File& f, const test::Pcm16& p)
      { return test::writeShorten (f, p, test::ShortenHeaderSize::exact, 256, true); } },
};

class TestWriters : public ::testing::TestWithParam<WriterCase>
{
};

// The tests' own encoders are proved on FFmpeg's decoders, with every frame
// check it knows turned on: the samples come back exactly.
TEST_P (TestWriters, FfmpegDecodesTheSamplesWritten)
{
    const auto& c = GetParam();
    test::TempFolder folder;
    // Uses the fixture's source with this case's channel count, as 16-bit PCM at the fixture's
    // sample rate.
    const auto pcm = test::toPcm16 (DecoderFixtures::get().source (c.channels), DecoderFixtures::sampleRate);
    const auto file = folder.path().getChildFile (juce::String (c.label) + c.extension);
    ASSERT_TRUE (c.write (file, pcm));

    const auto decoded = decodedByFfmpeg (file, folder.path());
    // An ffmpeg failure shows up here as an empty result.
    ASSERT_EQ (decoded.size(), pcm.interleaved.size());
    size_t firstDifference = 0;
    // Scanning for the first mismatch makes a failure report where the stream went wrong, not only
    // that it did.
    while (firstDifference < decoded.size() && decoded[firstDifference] == pcm.interleaved[firstDifference])
        ++firstDifference;
    EXPECT_EQ (firstDifference, decoded.size()) << "samples differ from index " << firstDifference;
}

// Each case's label becomes its test name, so labels must be unique and use only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P (Formats, TestWriters, ::testing::ValuesIn (writerCases),
                          [] (const ::testing::TestParamInfo<WriterCase>& p) { return std::string (p.param.label); });
} // namespace
} // namespace zelvo
