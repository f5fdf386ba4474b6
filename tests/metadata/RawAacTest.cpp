/*
 * Tests how raw AAC (ADTS) streams are read and tagged, using streams that ffmpeg encodes and
 * caches and packet counts that ffprobe reports. `rawAac` gives a stream, either plain or carrying
 * an ID3v2 tag written by ffmpeg. Each test copies that stream into a temporary folder before
 * changing it. Other tests read the cached file in place, either directly or after cutting it
 * short. `readTags`, `writeTags` and `writeEmbeddedPicture` are checked against ffprobe's own view
 * of the same file.
 */
#include "AudioFixtures.h"

#include "metadata/Tags.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// A raw AAC stream of `seconds` of tone, optionally with ffmpeg's own ID3v2 tag.
juce::File rawAac (double seconds, bool tagged)
{
    // A 440 Hz stereo sine at 44.1 kHz, encoded at 96 kb/s and written as a bare ADTS stream with
    // no container.
    juce::StringArray arguments { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + juce::String (seconds),
                                  "-ac", "2", "-c:a", "aac", "-b:a", "96k", "-f", "adts" };
    if (tagged)
        arguments.addArray ({ "-write_id3v2", "1", "-metadata", "title=Tagged Elsewhere",
                              "-metadata", "artist=Someone", "-metadata", "track=4/9" });
    // Cached under the key "tagged" or "plain", so every call with the same `tagged` shares one
    // file whatever `seconds` is. Tests that change the file copy it first.
    return test::cachedOutput (tagged ? "tagged" : "plain", ".aac", arguments);
}

int packetCount (const juce::File& file)
{
    // ffprobe decodes every packet of the first audio stream and prints only the count, so the
    // trimmed output parses as a plain integer.
    const auto result = test::runCommand ({ "ffprobe", "-v", "error", "-count_packets", "-select_streams", "a:0",
                                            "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0",
                                            file.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return result.output.trim().getIntValue();
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (file.loadFileAsData (data));
    return data;
}

TEST (RawAac, DurationCountsEveryFrame)
{
    // FFmpeg itself only estimates a raw stream's length from its bit rate;
    // counting frames must give exactly 1024 samples per packet.
    test::TempFolder temp;
    const auto file = temp.file ("long.aac");
    ASSERT_TRUE (rawAac (3.0, false).copyFileTo (file));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    // Each AAC packet holds 1024 samples, so 130 packets would give 130 × 1024 / 44100 ≈ 3.019 s.
    const double expected = packetCount (file) * 1024.0 / 44100.0;
    EXPECT_NEAR (tags.duration, expected, 0.001);
    EXPECT_EQ (tags.sampleRate, 44100);
    EXPECT_EQ (tags.channels, 2);
    // Kilobits per second from the whole file size, tag bytes included, hence the 1 kb/s
    // tolerance.
    EXPECT_NEAR (tags.bitrate, file.getSize() * 8.0 / expected / 1000.0, 1.0);

    // Whatever follows the stream (here an old-style tag) is not audio.
    juce::MemoryBlock trailer;
    trailer.append ("TAG", 3);
    // Zero-fills the block out to 128 bytes after "TAG", the size of an ID3v1 tag.
    trailer.setSize (128, true);
    ASSERT_TRUE (file.appendData (trailer.getData(), trailer.getSize()));
    SongTags withTrailer;
    ASSERT_TRUE (readTags (file, withTrailer));
    // Exact equality: the appended bytes must not add even one frame to the length.
    EXPECT_DOUBLE_EQ (withTrailer.duration, tags.duration);
}

TEST (RawAac, ReadsTheLeadingTagOtherProgramsWrite)
{
    SongTags tags;
    ASSERT_TRUE (readTags (rawAac (0.25, true), tags));
    EXPECT_EQ (tags.title, "Tagged Elsewhere");
    EXPECT_EQ (tags.artist, "Someone");
    EXPECT_EQ (tags.trackNo, 4);
    EXPECT_NEAR (tags.duration, 0.25, 0.05);
}

TEST (RawAac, WritingKeepsTheStreamAndRemovingEverythingRestoresTheOriginal)
{
    test::TempFolder temp;
    const auto file = temp.file ("song.aac");
    ASSERT_TRUE (rawAac (0.5, false).copyFileTo (file));
    const auto original = bytesOf (file);
    const int packets = packetCount (file);

    SongTags tags;
    tags.title = "Written Here";
    tags.trackNo = 2;
    ASSERT_TRUE (writeTags (file, tags));
    // A tag holding a PNG cover written onto the same file that already has text tags.
    ASSERT_TRUE (writeEmbeddedPicture (file, EmbeddedPicture { test::makeImage ("red", "png"), "image/png" }));

    EXPECT_EQ (packetCount (file), packets) << "every frame still decodes";
    EXPECT_EQ (test::probeTags (file)["title"], "Written Here");
    EXPECT_EQ (test::probePictureCount (file), 1);
    SongTags read;
    ASSERT_TRUE (readTags (file, read));
    EXPECT_EQ (read.title, "Written Here");
    EXPECT_TRUE (read.hasPicture);

    ASSERT_TRUE (writeTags (file, SongTags()));
    ASSERT_TRUE (writeEmbeddedPicture (file, std::nullopt));
    // Empty text tags and a removed picture must leave the file byte for byte as ffmpeg wrote it.
    EXPECT_TRUE (bytesOf (file) == original) << "an empty tag is taken out of the file";
}

TEST (RawAac, ATagWithoutAStreamIsNotMusic)
{
    test::TempFolder temp;
    const auto tagged = rawAac (0.25, true);
    const auto data = bytesOf (tagged);
    // The ID3v2 size field (four 7-bit bytes at offset 6) says where the stream starts.
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    // Synchsafe sum plus the 10-byte header: bytes 00 00 02 01 give (2 << 7) | 1 = 257, so the
    // stream would start at 267.
    const size_t tagSize = 10 + (size_t) ((bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9]);
    ASSERT_LT (tagSize, data.getSize());

    const auto tagOnly = temp.file ("tag-only.aac");
    // Keeps only the tag, so the file has an ID3v2 header but no ADTS frames after it.
    ASSERT_TRUE (tagOnly.replaceWithData (data.getData(), tagSize));
    SongTags tags;
    EXPECT_FALSE (readTags (tagOnly, tags));
    EXPECT_FALSE (writeTags (tagOnly, tags));
    // The refused write must not change the file's size either.
    EXPECT_EQ (tagOnly.getSize(), (juce::int64) tagSize);
}
} // namespace
} // namespace zelvo
