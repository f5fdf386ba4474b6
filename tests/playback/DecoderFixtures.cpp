/*
 * Builds the shared test signal once per test program: a 16-bit-quantised stereo pair of sweeps
 * and a tone, plus a mono copy of the left channel. It writes the signal as raw little-endian PCM
 * and turns it into encoded files through ffmpeg, other command-line tools or a writer callback.
 * Outputs live in one temporary folder and are cached by name, so an existing file is returned
 * without being rebuilt. A failed encoder run deletes its output and returns an empty juce::File.
 * The free functions read from readers and compare the results with the source.
 */
#include "DecoderFixtures.h"

#include "support/Subprocess.h"
#include "support/TakWriter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace zelvo::test
{
namespace
{
double chirpPhase (double t, double from, double to, double duration)
{
    // Phase of a linear sweep: the integral of a frequency moving steadily from `from` at t = 0 to
    // `to` at t = duration. Its rate of change over 2π at t = duration is from + (to - from) = to.
    return juce::MathConstants<double>::twoPi * (from * t + (to - from) * t * t / (2.0 * duration));
}

juce::File makeFolder()
{
    // Deleted again when the test program ends.
    static TempFolder temp;
    return temp.path();
}
} // namespace

DecoderFixtures& DecoderFixtures::get()
{
    // Built on the first call and shared by every test; a function-local static is constructed
    // only once.
    static DecoderFixtures fixtures;
    return fixtures;
}

DecoderFixtures::DecoderFixtures()
    : folder (makeFolder()), stereo (2, lengthInFrames), mono (1, lengthInFrames)
{
    // Both sweeps span the whole signal, so each reaches its final frequency at the last frame.
    const double duration = (double) lengthInFrames / sampleRate;
    for (int i = 0; i < lengthInFrames; ++i)
    {
        const double t = (double) i / sampleRate;
        const double left = 0.45 * std::sin (chirpPhase (t, 100.0, 5000.0, duration));
        // The right channel mixes a fixed 523.25 Hz tone with a falling sweep, each at 0.25, so it
        // stays within ±0.5 and carries a different signal from the left.
        const double right = 0.25 * std::sin (juce::MathConstants<double>::twoPi * 523.25 * t)
                           + 0.25 * std::sin (chirpPhase (t, 3000.0, 200.0, duration));
        // The values a 16-bit file holds, as decoders scale them.
        stereo.setSample (0, i, (float) std::lround (left * 32767.0) / 32768.0f);
        stereo.setSample (1, i, (float) std::lround (right * 32767.0) / 32768.0f);
    }
    // Mono is the left channel, so mono encodings compare against the same samples as channel 0 of
    // stereo.
    mono.copyFrom (0, 0, stereo, 0, 0, lengthInFrames);

    // Runs only after both buffers are filled, because writeSource reads them through source().
    stereoRaw = writeSource (2);
    monoRaw = writeSource (1);
}

juce::File DecoderFixtures::writeSource (int channels)
{
    const auto& signal = source (channels);
    // Two bytes per sample, interleaved frame by frame: the s16le layout that encode declares to
    // ffmpeg.
    juce::MemoryBlock pcm ((size_t) lengthInFrames * (size_t) channels * 2);
    auto* out = static_cast<juce::int16*> (pcm.getData());
    for (int i = 0; i < lengthInFrames; ++i)
        for (int c = 0; c < channels; ++c)
            *out++ = juce::ByteOrder::swapIfBigEndian ((juce::int16) std::lround (signal.getSample (c, i) * 32768.0f));

    auto file = folder.getChildFile ("source-" + juce::String (channels) + ".raw");
    file.replaceWithData (pcm.getData(), pcm.getSize());
    return file;
}

juce::File DecoderFixtures::encode (const juce::String& name, const std::vector<std::string>& ffmpegOptions, int channels)
{
    // Raw PCM has no header, so -f, -ar and -ac describe the input. -y lets ffmpeg overwrite an
    // existing output.
    std::vector<std::string> arguments { "ffmpeg", "-nostdin", "-v", "error", "-y",
                                         "-f", "s16le", "-ar", std::to_string (sampleRate),
                                         "-ac", std::to_string (channels),
                                         "-i", (channels == 1 ? monoRaw : stereoRaw).getFullPathName().toStdString() };
    // The options come after the input, so they apply to the output, whose path run appends last.
    arguments.insert (arguments.end(), ffmpegOptions.begin(), ffmpegOptions.end());
    return run (arguments, name);
}

juce::File DecoderFixtures::write (const juce::String& name, const Writer& writer, int channels)
{
    auto out = folder.getChildFile (name);
    // The writer runs only when no file of that name exists; if it fails, its partial output is
    // removed.
    if (! out.existsAsFile() && ! writer (out, toPcm16 (source (channels), sampleRate)))
    {
        out.deleteFile();
        return {};
    }
    return out;
}

juce::File DecoderFixtures::encodeWith (const juce::String& name, const std::vector<std::string>& command)
{
    // The tool reads a stereo 16-bit WAV that ffmpeg makes once. The command must take the input
    // path and then the output path as its final two arguments, the order in which they are
    // appended.
    const auto wav = encode ("source-2.wav", { "-c:a", "pcm_s16le" });
    if (wav == juce::File())
        return {};
    auto arguments = command;
    arguments.push_back (wav.getFullPathName().toStdString());
    return run (arguments, name);
}

juce::File DecoderFixtures::run (std::vector<std::string> command, const juce::String& name)
{
    auto out = folder.getChildFile (name);
    // A file that already exists is returned as is, even if it was made with different options.
    if (out.existsAsFile())
        return out;

    command[0] = findProgram (command[0]);
    command.push_back (out.getFullPathName().toStdString());
    Subprocess encoder (command);
    // A nonzero exit or an empty output counts as failure. Deleting the output keeps a failed
    // result from being served from the cache next time.
    if (encoder.waitForExit (120000) != 0 || out.getSize() == 0)
    {
        out.deleteFile();
        return {};
    }
    return out;
}

juce::File DecoderFixtures::encodeOggFlacWithFlacTool (const juce::String& name)
{
    auto out = folder.getChildFile (name);
    const auto wav = encode (name + ".wav", { "-c:a", "pcm_s16le" });
    // An existing output is reused. If the WAV could not be made, the path is returned without
    // being built, so callers judge success by whether the file exists.
    if (out.existsAsFile() || ! wav.existsAsFile())
        return out;

    Subprocess encoder ({ findProgram ("flac"), "--ogg", "--silent", "--force", "-o",
                          out.getFullPathName().toStdString(), wav.getFullPathName().toStdString() });
    if (encoder.waitForExit (120000) != 0 || out.getSize() == 0)
    {
        out.deleteFile();
        return {};
    }
    return out;
}

juce::File DecoderFixtures::scratchFile (const juce::String& name) const
{
    auto file = folder.getChildFile (name);
    file.getParentDirectory().createDirectory();
    // Scratch files are never reused: any earlier file of that name is removed, and missing parent
    // folders for nested names are created.
    file.deleteFile();
    return file;
}

std::string DecoderFixtures::findProgram (const std::string& program)
{
    const char* path = std::getenv ("PATH");
    // Searches PATH in order and takes the first match, using /usr/bin and /bin when PATH is
    // unset; a program found nowhere is still given as /usr/bin/<program>.
    for (auto& dir : juce::StringArray::fromTokens (path != nullptr ? path : "/usr/bin:/bin", ":", {}))
    {
        const auto candidate = juce::File (dir).getChildFile (program);
        if (candidate.existsAsFile())
            return candidate.getFullPathName().toStdString();
    }
    return "/usr/bin/" + program;
}

juce::AudioBuffer<float> readSequentially (juce::AudioFormatReader& reader, int blockSize)
{
    juce::AudioBuffer<float> all ((int) reader.numChannels, (int) reader.lengthInSamples);
    for (juce::int64 pos = 0; pos < reader.lengthInSamples; pos += blockSize)
    {
        // The last block is shorter; a length of 10,000 read in blocks of 4096 takes 4096, 4096
        // and 1808 frames.
        const int n = (int) std::min<juce::int64> (blockSize, reader.lengthInSamples - pos);
        // Each block lands at its own position in the buffer, so the result lines up frame for
        // frame with the file.
        reader.read (&all, (int) pos, n, pos, true, true);
    }
    return all;
}

juce::AudioBuffer<float> readAt (juce::AudioFormatReader& reader, juce::int64 start, int numFrames)
{
    juce::AudioBuffer<float> block ((int) reader.numChannels, numFrames);
    // Cleared first, so frames the reader leaves unwritten compare as silence.
    block.clear();
    // The read must report success even when it starts past the end or runs beyond it.
    EXPECT_TRUE (reader.read (block.getArrayOfWritePointers(), block.getNumChannels(), start, numFrames));
    return block;
}

float maxDifference (const juce::AudioBuffer<float>& a, int aStart,
                     const juce::AudioBuffer<float>& b, int bStart, int n)
{
    float worst = 0.0f;
    // Compares only the channels both buffers have. Callers must keep both ranges inside their
    // buffers.
    for (int c = 0; c < std::min (a.getNumChannels(), b.getNumChannels()); ++c)
        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::abs (a.getSample (c, aStart + i) - b.getSample (c, bStart + i)));
    return worst;
}

double correlation (const juce::AudioBuffer<float>& decoded, const juce::AudioBuffer<float>& original,
                    int channel, int lag)
{
    // Encoders smear the first and last few milliseconds; leave them out.
    const int margin = 2048;
    // end keeps i + lag inside decoded and stops margin frames before the shorter signal runs out.
    const int end = std::min (original.getNumSamples(), decoded.getNumSamples() - lag) - margin;
    double ab = 0, aa = 0, bb = 0;
    for (int i = margin; i < end; ++i)
    {
        const double a = decoded.getSample (channel, i + lag);
        const double b = original.getSample (channel, i);
        ab += a * b;
        aa += a * a;
        bb += b * b;
    }
    // Normalised, so 1.0 means the same shape at any level; silence in either range gives 0 rather
    // than a division by zero.
    return aa > 0 && bb > 0 ? ab / std::sqrt (aa * bb) : 0.0;
}

int bestLag (const juce::AudioBuffer<float>& decoded, const juce::AudioBuffer<float>& original, int maxLag)
{
    // The window starts a third of the way into the original, away from the smeared start, and
    // uses channel 0 only.
    const int start = original.getNumSamples() / 3, window = 8192;
    int best = 0;
    double bestScore = -1e300;
    // Tries only delays of decoded behind original, and stops at the first lag whose window would
    // run past decoded; a decode too short for any window gives 0.
    for (int lag = 0; lag <= maxLag && start + lag + window <= decoded.getNumSamples(); ++lag)
    {
        double score = 0;
        for (int i = start; i < start + window; ++i)
            score += (double) decoded.getSample (0, i + lag) * original.getSample (0, i);
        // The strict comparison keeps the smallest lag when scores tie.
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

void expectReadsMatch (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& reference,
                       const std::vector<ReadStep>& steps, float tolerance)
{
    for (const auto& step : steps)
    {
        const auto block = readAt (reader, step.start, step.frames);
        // Each block is compared with the reference at the same frame position, so the reference
        // must reach step.start + step.frames.
        EXPECT_LE (maxDifference (block, 0, reference, (int) step.start, step.frames), tolerance)
            << step.why << " (" << step.start << ")";
    }
}

std::vector<ReadStep> seekSteps (double sampleRate, juce::int64 length)
{
    // Positions in a song at 44.1 kHz, moved to the same times at the reader's rate.
    const auto at = [sampleRate] (juce::int64 frames) { return (juce::int64) std::llround ((double) frames * sampleRate / 44100.0); };
    // The order matters: each read starts from wherever the previous one left the decoder.
    const std::vector<ReadStep> steps {
        { at (100000), 1000, "first read after opening lands mid-file" },
        { at (100000) + 1000, 1000, "continuing where the last read ended" },
        { at (150000), 1000, "forward jump of about one second" },
        { at (12345), 1000, "backward jump" },
        { at (12345) + 1000 + at (110250), 1000, "forward jump of two and a half seconds" },
        { 7, 300, "back to the first frames" },
        { at (140000), 4000, "forward jump of three seconds" },
        { at (140000) - 1000, 500, "backward into frames decoded a moment ago" },
        { at (88200), 3, "a few frames" },
        { 0, 10000, "from the very start into the second quarter-second" },
    };
    std::vector<ReadStep> within;
    // Steps that would run past the end are dropped; losing more than two fails the expectation
    // below.
    for (const auto& step : steps)
        if (step.start + step.frames <= length)
            within.push_back (step);
    EXPECT_GE (within.size(), steps.size() - 2) << "the song is too short for a seek test";
    return within;
}

void expectReadsAcrossTheEnd (juce::AudioFormatReader& reader, const juce::AudioBuffer<float>& reference, float tolerance)
{
    const auto length = reader.lengthInSamples;
    // The lengths must match exactly, so the straddling read splits exactly at the end.
    ASSERT_EQ (length, reference.getNumSamples());
    // 100 real frames followed by 900 past the end, which must be zero.
    const auto straddling = readAt (reader, length - 100, 1000);
    EXPECT_LE (maxDifference (straddling, 0, reference, (int) length - 100, 100), tolerance);
    EXPECT_TRUE (allZero (straddling, 100, 900));

    const auto beyond = readAt (reader, length + 5000, 1000);
    EXPECT_TRUE (allZero (beyond, 0, 1000));

    // Reading mid-file afterwards checks that the reader still decodes after reaching its end.
    const auto again = readAt (reader, 50000, 1000);
    EXPECT_LE (maxDifference (again, 0, reference, 50000, 1000), tolerance);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

bool allZero (const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + numFrames; ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;
    return true;
}
} // namespace zelvo::test
