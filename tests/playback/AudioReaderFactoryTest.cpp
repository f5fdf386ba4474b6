/*
 * Tests createAudioReader and audioFileExtension against files that ffmpeg encodes from the shared
 * DecoderFixtures signal. The files are copied under misleading, differently cased or non-ASCII
 * names, cut short, overwritten with noise, or hold no audio at all. Each case checks which reader
 * comes back by its format name, the channel count and length it reports, and whether its first
 * frames match the source. Lossless encodings must match exactly; lossy ones must correlate
 * closely after a search for their delay. Encoded files are cached by name in the fixtures folder,
 * so damaged copies go to separately named scratch files.
 */
#include "DecoderFixtures.h"

#include "decode/AudioReaderFactory.h"
#include "metadata/AudioHeaderLimits.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using test::DecoderFixtures;

// One ffmpeg recipe for the test signal. fileName is also the cache key in the fixtures folder, so
// two recipes must never share a name; that is why the fast-start M4A has a name of its own.
struct Encoding
{
    const char* fileName;
    std::vector<std::string> ffmpegOptions;
    // Chooses the exact comparison rather than the correlation one in expectStartsWithTheSource.
    bool lossless;
};

const Encoding mp3 { "song.mp3", { "-c:a", "libmp3lame", "-b:a", "256k" }, false };
const Encoding m4a { "song.m4a", { "-c:a", "aac", "-b:a", "256k" }, false };
// +faststart moves the MP4 index to the front of the file, so a copy cut in half still has it; the
// plain m4a recipe leaves its index at the end.
const Encoding m4aFastStart { "faststart.m4a", { "-c:a", "aac", "-b:a", "256k", "-movflags", "+faststart" }, false };
const Encoding alacM4a { "lossless.m4a", { "-c:a", "alac" }, true };
const Encoding flac { "song.flac", { "-c:a", "flac" }, true };
const Encoding wav { "song.wav", { "-c:a", "pcm_s16le" }, true };
const Encoding ogg { "song.ogg", { "-c:a", "libvorbis", "-q:a", "6" }, false };
const Encoding adts { "song.aac", { "-c:a", "aac", "-b:a", "256k", "-f", "adts" }, false };
const Encoding wma { "song.wma", { "-c:a", "wmav2", "-b:a", "192k" }, false };

juce::File make (const Encoding& e)
{
    // The file is encoded once per name. On failure the fixtures return an empty juce::File, which
    // fails the check below. EXPECT is used rather than ASSERT because ASSERT cannot sit in a
    // function that returns a value.
    auto file = DecoderFixtures::get().encode (e.fileName, e.ffmpegOptions);
    EXPECT_TRUE (file.existsAsFile()) << "ffmpeg could not make " << e.fileName;
    return file;
}

/** Checks that the first `frames` frames are the source signal: the same
    16-bit values for lossless files, a close match somewhere within a few
    thousand frames of delay for lossy ones. */
void expectStartsWithTheSource (juce::AudioFormatReader& reader, bool lossless, int frames)
{
    const auto& source = DecoderFixtures::get().source (2);
    // Reads 4096 frames more than are compared, so a lossy decoder's start delay of up to 4096
    // frames still leaves every compared frame inside the block. 4096 is also the range bestLag
    // searches.
    const auto decoded = test::readAt (reader, 0, frames + 4096);
    juce::AudioBuffer<float> expected (2, frames);
    for (int c = 0; c < 2; ++c)
        expected.copyFrom (c, 0, source, c, 0, frames);

    if (lossless)
    {
        // 1e-6 is far below one 16-bit step of 1/32768, so any changed sample value fails.
        EXPECT_LT (test::maxDifference (decoded, 0, expected, 0, frames), 1e-6f);
        return;
    }
    // Only channel 0 is used to find the lag and to correlate. 0.99 leaves room for lossy coding
    // noise but not for a wrong or misaligned signal.
    const int lag = test::bestLag (decoded, expected, 4096);
    EXPECT_GT (test::correlation (decoded, expected, 0, lag), 0.99);
}

TEST (AudioFileExtension, IsTheLowerCasedTextAfterTheLastDotOfTheFileName)
{
    // The cases pin the rule: only the last path component counts, the dot is kept and letters are
    // lower-cased. A trailing dot gives ".", and a name without a dot gives an empty string even
    // when a folder above it has one.
    const struct
    {
        const char* path;
        const char* extension;
    } cases[] = {
        { "/music/Song.MP3", ".mp3" },
        { "/music/song.tar.Flac", ".flac" },
        { "/music/album.mp3/song", "" },
        { "/music/song", "" },
        { "/music/.M4A", ".m4a" },
        { "/music/song.", "." },
        { "song.Alac", ".alac" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (audioFileExtension (c.path), juce::String (c.extension)) << c.path;
}

TEST (CreateAudioReader, RoutesByExtensionAndFallsBackOnWhatTheContentIs)
{
    // readerName is the format name the chosen reader reports. In these cases, content that
    // matches its extension goes to the "MP3" or "FLAC file" reader. Every M4A, every mismatch and
    // every name without an extension ends with "FFmpeg".
    const struct
    {
        const char* why;
        const Encoding& content;
        juce::String copiedAs;
        const char* readerName;
    } cases[] = {
        { "capital MP3 extension", mp3, "LOUD.MP3", "MP3" },
        { "capital M4A extension", m4a, "LOUD.M4A", "FFmpeg" },
        { "mixed-case FLAC extension", flac, "Loud.Flac", "FLAC file" },
        { "FLAC named .mp3", flac, "flac.mp3", "FFmpeg" },
        { "Ogg Vorbis named .mp3", ogg, "ogg.mp3", "FFmpeg" },
        { "WAV named .mp3", wav, "wav.mp3", "FFmpeg" },
        { "ALAC named .flac", alacM4a, "alac.flac", "FFmpeg" },
        { "MP3 named .m4a", mp3, "mp3.m4a", "FFmpeg" },
        { "no extension", flac, "song", "FFmpeg" },
        { "dot only in the folder name", flac, "album.mp3/song", "FFmpeg" },
        { "WMA, which the format manager cannot read here", wma, "other.wma", "FFmpeg" },
        { "MP3 with a non-ASCII name", mp3, juce::CharPointer_UTF8 ("Mot\xc3\xb6rhead \xe2\x99\xaa.mp3"), "MP3" },
        { "M4A with a non-ASCII name", m4a, juce::CharPointer_UTF8 ("Bj\xc3\xb6rk \xe2\x99\xaa.m4a"), "FFmpeg" },
    };

    // Set up once and shared by every case; registerBasicFormats supplies the readers the factory
    // can route to before falling back.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // scratchFile creates the parent folder, which the "album.mp3/song" case needs, and
        // removes any copy left by an earlier case or run.
        const auto file = DecoderFixtures::get().scratchFile (c.copiedAs);
        // ASSERT ends the whole test, not just this case, when the encoded file cannot be copied.
        ASSERT_TRUE (make (c.content).copyFileTo (file));

        const auto reader = createAudioReader (formats, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.readerName);
        EXPECT_EQ (reader->numChannels, 2u);
        // Compares sampleRate frames, one second of audio.
        expectStartsWithTheSource (*reader, c.content.lossless, DecoderFixtures::sampleRate);
    }
}

// Reads the whole file and a few places in it; whatever comes back must be
// real numbers, and every read must succeed.
void expectReadsAreFinite (juce::AudioFormatReader& reader)
{
    // First reads everything in order from the start. Then it reads at scattered places: one runs
    // past the end, one lies wholly beyond it, and the last goes back to frame 0 to show the
    // reader recovers after reading past its end.
    EXPECT_TRUE (test::allFinite (test::readSequentially (reader)));
    for (const auto start : { reader.lengthInSamples / 2, (juce::int64) 1000, reader.lengthInSamples - 10,
                              reader.lengthInSamples + 100, (juce::int64) 0 })
        EXPECT_TRUE (test::allFinite (test::readAt (reader, start, 3000))) << "at " << start;
}

// Writes a "truncated-" scratch copy holding the first keptFraction of the cached file's bytes,
// rounded down; for example, 0.5 of a 10,001-byte file keeps 5,000. The cached whole file stays
// intact for other cases.
juce::File truncated (const Encoding& e, double keptFraction)
{
    const auto whole = make (e);
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    auto file = DecoderFixtures::get().scratchFile (juce::String ("truncated-") + e.fileName);
    file.replaceWithData (data.getData(), (size_t) ((double) data.getSize() * keptFraction));
    return file;
}

juce::File corrupted (const Encoding& e)
{
    const auto whole = make (e);
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    // A fixed seed writes the same bytes every run, so a failure can be reproduced.
    juce::Random noise (1234);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    // Overwrites up to 4096 bytes starting halfway through; the second bound stops early in a file
    // shorter than that.
    for (size_t i = data.getSize() / 2; i < data.getSize() / 2 + 4096 && i < data.getSize(); ++i)
        bytes[i] = (juce::uint8) noise.nextInt (256);
    auto file = DecoderFixtures::get().scratchFile (juce::String ("corrupt-") + e.fileName);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

TEST (CreateAudioReader, DamagedFilesDecodeWhatIsLeftAndNeverBreakReads)
{
    const struct
    {
        const char* why;
        juce::File file;
        const Encoding& encoding;
        // Bounds the length the reader may report. A damaged file can be measured short by a scan,
        // or as the full song by a header that still claims it.
        juce::int64 minLength, maxLength;
    } cases[] = {
        // Half the frames are gone: the scan finds the ones left.
        { "truncated MP3", truncated (mp3, 0.5), mp3, 44100, 3 * 44100 },
        // The index at the front still promises the whole song; the missing
        // half is silence.
        { "truncated MP4 with its index in front", truncated (m4aFastStart, 0.5), m4aFastStart,
          DecoderFixtures::lengthInFrames, DecoderFixtures::lengthInFrames },
        { "truncated FLAC", truncated (flac, 0.5), flac, 44100, DecoderFixtures::lengthInFrames },
        { "truncated WAV", truncated (wav, 0.5), wav, 44100, DecoderFixtures::lengthInFrames },
        { "truncated ADTS", truncated (adts, 0.5), adts, 44100, 3 * 44100 },
        { "corrupt MP3", corrupted (mp3), mp3, DecoderFixtures::lengthInFrames - 4096, DecoderFixtures::lengthInFrames },
        { "corrupt M4A", corrupted (m4a), m4a, DecoderFixtures::lengthInFrames, DecoderFixtures::lengthInFrames },
        { "corrupt FLAC", corrupted (flac), flac, DecoderFixtures::lengthInFrames, DecoderFixtures::lengthInFrames },
        { "corrupt ADTS", corrupted (adts), adts, 44100, DecoderFixtures::lengthInFrames + 3072 },
        { "corrupt WMA", corrupted (wma), wma, 44100, DecoderFixtures::lengthInFrames + 6144 },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // Every damaged file must still open, start with the source signal and give finite samples
        // at every position read.
        const auto reader = createAudioReader (formats, c.file);
        ASSERT_NE (reader, nullptr);
        EXPECT_GE (reader->lengthInSamples, c.minLength);
        EXPECT_LE (reader->lengthInSamples, c.maxLength);
        expectStartsWithTheSource (*reader, c.encoding.lossless, DecoderFixtures::sampleRate);
        expectReadsAreFinite (*reader);
    }

}

TEST (CreateAudioReader, WhatIsMissingFromATruncatedMp4PlaysAsSilence)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = createAudioReader (formats, truncated (m4aFastStart, 0.5));
    ASSERT_NE (reader, nullptr);

    // The last 22050 frames the reader claims lie in the half that was cut off the file.
    const auto tail = test::readAt (*reader, reader->lengthInSamples - 22050, 22050);
    EXPECT_TRUE (test::allZero (tail, 0, 22050));
    // ...and the part that is there still plays after the silent end was reached.
    expectStartsWithTheSource (*reader, false, 22050);
}

TEST (CreateAudioReader, GivesNothingForFilesWithoutDecodableAudio)
{
    auto& fixtures = DecoderFixtures::get();
    // Writes the given bytes to a fresh scratch file under that name; an empty block gives a file
    // of zero bytes.
    const auto withBytes = [&fixtures] (const juce::String& name, const juce::MemoryBlock& data) {
        auto file = fixtures.scratchFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    };
    // 64 KiB of seeded random bytes, the same every run.
    juce::MemoryBlock noise (65536);
    juce::Random random (99);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    // 9,200 bytes of plain text: 200 copies of a 46-byte line.
    const juce::String text = juce::String::repeatedString ("These are not the droids you are looking for.\n", 200);
    const juce::MemoryBlock textBytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // The files are written while this array is built, so all of them exist before the first
    // check.
    const struct
    {
        const char* why;
        juce::File file;
    } cases[] = {
        // Without its index (written last) an MP4 cannot be decoded at all.
        { "MP4 cut before its index", truncated (m4a, 0.5) },
        { "empty .mp3", withBytes ("empty.mp3", {}) },
        { "empty .m4a", withBytes ("empty.m4a", {}) },
        { "empty, no extension", withBytes ("empty", {}) },
        { "noise named .mp3", withBytes ("noise.mp3", noise) },
        { "noise named .m4a", withBytes ("noise.m4a", noise) },
        { "text named .mp3", withBytes ("text.mp3", textBytes) },
        { "text named .wma", withBytes ("text.wma", textBytes) },
        { "missing file", fixtures.scratchFile ("missing.flac") },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Every case must give a null reader, including the missing file, which scratchFile has just
    // deleted.
    for (const auto& c : cases)
        EXPECT_EQ (createAudioReader (formats, c.file), nullptr) << c.why;
}
} // namespace
} // namespace zelvo

namespace zelvo
{
// JUCE's readers convert every channel a header claims for each block read,
// so a small damaged file claiming thousands would stall playback.
TEST (CreateAudioReader, RefusesFilesClaimingMoreChannelsThanMusicHas)
{
    // Checks both sides of AudioHeaderLimits::maxChannels. Exactly the limit still opens; one
    // more, and a far larger count, are refused.
    const struct
    {
        int channels;
        bool opens;
    } cases[] { { 2, true }, { AudioHeaderLimits::maxChannels, true }, { AudioHeaderLimits::maxChannels + 1, false }, { 16384, false } };

    test::TempFolder temp;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& c : cases)
    {
        // Each channel count gets its own file inside a TempFolder made for this test.
        const auto file = temp.file ("channels-" + juce::String (c.channels) + ".wav");
        ASSERT_TRUE (test::writeLongSilentWavFile (file, 44100.0, c.channels, 1000));
        const auto reader = createAudioReader (formats, file);
        EXPECT_EQ (reader != nullptr, c.opens) << c.channels << " channels";
        // A reader that opens must report the channel count that was written, not a reduced one.
        if (reader != nullptr)
            EXPECT_EQ (reader->numChannels, (unsigned int) c.channels);
    }
}
} // namespace zelvo
