#include "AudioFixtures.h"

#include "decode/AudioReaderFactory.h"
#include "metadata/Tags.h"
#include "support/DamagedFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace zelvo
{
namespace
{
constexpr double rate = 44100.0;

juce::AudioBuffer<float> oneSecondOfTone()
{
    juce::AudioBuffer<float> audio (2, (int) rate);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, 0.5f * std::sin ((float) i * 0.03f));
    return audio;
}

juce::File writeWith (juce::AudioFormat&& format, const juce::File& file)
{
    EXPECT_TRUE (test::writeAudioFile (format, file, oneSecondOfTone(), rate));
    return file;
}

struct Damage
{
    const char* what;
    std::function<juce::File (const test::TempFolder&)> make;
};

const Damage implausibleFormats[] = {
    { "AIFF of 16,386 channels",
      [] (const test::TempFolder& t)
      {
          const auto f = writeWith (juce::AiffAudioFormat(), t.file ("song.aiff"));
          EXPECT_TRUE (test::overwriteBigEndian16 (f, test::offsetOf (f, "COMM") + 8, 16386));
          return f;
      } },
    { "WAV of 16 channels",
      [] (const test::TempFolder& t)
      {
          const auto f = writeWith (juce::WavAudioFormat(), t.file ("song.wav"));
          EXPECT_TRUE (test::overwriteLittleEndian16 (f, test::offsetOf (f, "fmt ") + 10, 16));
          return f;
      } },
    { "WAV at 1 MHz",
      [] (const test::TempFolder& t)
      {
          const auto f = writeWith (juce::WavAudioFormat(), t.file ("song.wav"));
          EXPECT_TRUE (test::overwriteLittleEndian32 (f, test::offsetOf (f, "fmt ") + 12, 1000000));
          return f;
      } },
    { "FLAC at 655,350 Hz",
      [] (const test::TempFolder& t)
      {
          // STREAMINFO's 20-bit rate: bytes 18, 19 and the high half of 20.
          const auto f = writeWith (juce::FlacAudioFormat(), t.file ("song.flac"));
          juce::MemoryBlock bytes;
          f.loadFileAsData (bytes);
          const auto low = (juce::uint8) (static_cast<const juce::uint8*> (bytes.getData())[20] & 0x0f);
          EXPECT_TRUE (test::overwriteBytes (f, 18, { 0x9f, 0xff, (juce::uint8) (0x60 | low) }));
          return f;
      } },
};

TEST (DamagedHeaderTags, FormatsNoMusicHasAreNotReadable)
{
    for (const auto& damage : implausibleFormats)
    {
        SCOPED_TRACE (damage.what);
        test::TempFolder temp;
        const auto file = damage.make (temp);
        SongTags tags;
        tags.title = "untouched";
        EXPECT_FALSE (readTags (file, tags));
        EXPECT_EQ (tags.title, "untouched");
    }
}

TEST (DamagedHeaderTags, DurationIsNeverMoreThanTheFileCanHold)
{
    const Damage cases[] = {
        { "WAV whose data chunk claims 2 GB",
          [] (const test::TempFolder& t)
          {
              const auto f = writeWith (juce::WavAudioFormat(), t.file ("song.wav"));
              EXPECT_TRUE (test::overwriteLittleEndian32 (f, test::offsetOf (f, "data") + 4, 0x7ffffff0));
              return f;
          } },
        { "FLAC whose total claims 1,000 hours",
          [] (const test::TempFolder& t)
          {
              // STREAMINFO's 36-bit total: the low half of byte 21 and bytes 22-25.
              const auto f = writeWith (juce::FlacAudioFormat(), t.file ("song.flac"));
              const juce::uint64 total = (juce::uint64) 1000 * 3600 * 44100;
              juce::MemoryBlock bytes;
              f.loadFileAsData (bytes);
              const auto high = (juce::uint8) (static_cast<const juce::uint8*> (bytes.getData())[21] & 0xf0);
              EXPECT_TRUE (test::overwriteBytes (f, 21, { (juce::uint8) (high | (total >> 32)) }));
              EXPECT_TRUE (test::overwriteBigEndian32 (f, 22, (juce::uint32) total));
              return f;
          } },
    };

    for (const auto& damage : cases)
    {
        SCOPED_TRACE (damage.what);
        test::TempFolder temp;
        const auto file = damage.make (temp);
        SongTags tags;
        ASSERT_TRUE (readTags (file, tags));
        EXPECT_LE (tags.duration, 1.01);
        // FLAC's frames name their own samples, so its true length is found;
        // TagLib gives a WAV whose data chunk overruns the file no length.
        if (file.hasFileExtension (".flac"))
            EXPECT_GE (tags.duration, 0.99);
    }
}

// An MP3 whose Xing header counts frames for 1,314,789 s in a file of three
// seconds: the count cannot be true, and the frames' own bit rate gives the
// length instead of the most the bytes could hold at the lowest rate.
TEST (DamagedHeaderTags, AFrameCountBeyondTheBytesGivesWayToTheFramesBitRate)
{
    test::TempFolder temp;
    const auto source = test::cachedOutput ("three-seconds", ".mp3",
                                            { "-f", "lavfi", "-i", "sine=frequency=440:duration=3:sample_rate=44100",
                                              "-ac", "2", "-c:a", "libmp3lame", "-b:a", "64k" });
    const auto file = temp.file ("song.mp3");
    ASSERT_TRUE (source.copyFileTo (file));

    auto header = test::offsetOf (file, "Info");
    if (header < 0)
        header = test::offsetOf (file, "Xing");
    ASSERT_GE (header, 0) << "the encoder wrote no frame count";
    // After the tag's name: 4 bytes of flags, then the frame count.
    ASSERT_TRUE (test::overwriteBigEndian32 (file, header + 4, 0x0f));
    ASSERT_TRUE (test::overwriteBigEndian32 (file, header + 8, (juce::uint32) (1314789.0 * 44100.0 / 1152.0)));

    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_GT (tags.duration, 2.8);
    EXPECT_LT (tags.duration, 3.3);
}

// ADTS frames of nothing but their seven header bytes: a reader decodes no
// audio from them, so the file is no song, not one of an hour.
TEST (DamagedHeaderTags, AStreamOfBareAdtsHeadersIsNoSong)
{
    test::TempFolder temp;
    const auto file = temp.file ("song.aac");
    // AAC LC, 44.1 kHz, stereo, no CRC, a frame length of 7.
    const juce::uint8 bareHeader[] = { 0xff, 0xf1, 0x50, 0x80, 0x00, 0xff, 0xfc };
    juce::MemoryOutputStream bytes;
    for (int i = 0; i < 150000; ++i)
        bytes.write (bareHeader, sizeof (bareHeader));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

    SongTags tags;
    EXPECT_FALSE (readTags (file, tags)) << "read as " << tags.duration << " s";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    EXPECT_EQ (createAudioReader (formats, file), nullptr);
}

double secondsToRead (const juce::File& file)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    SongTags tags;
    readTags (file, tags, true);
    readEmbeddedPicture (file);
    readSyncedLyrics (file);
    return (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
}

constexpr juce::int64 fourGigabytes = (juce::int64) 4 << 30;

// TagLib hunts through every byte for frame syncs and page headers; over 4 GB
// of zeros that took from 10 s (Ogg) to minutes (MP3). A bounded read takes
// well under a second; the bound leaves room for a slow machine.
constexpr double generousSeconds = 5.0;

TEST (DamagedHeaderTags, AHugeSparseFileReadsInBoundedTime)
{
    test::TempFolder temp;
    for (const auto& recipe : test::standardRecipes())
    {
        SCOPED_TRACE (recipe.name.toStdString() + " followed by 4 GB of nothing");
        const auto file = test::copyFixture (recipe, temp.path(), recipe.name);
        ASSERT_TRUE (test::extendSparse (file, fourGigabytes));
        EXPECT_LT (secondsToRead (file), generousSeconds);
        file.deleteFile();
    }

    for (const auto* extension : { ".mp3", ".flac", ".ogg", ".wav", ".aac", ".m4a", ".wma" })
    {
        SCOPED_TRACE (juce::String ("4 GB of nothing named ") + extension);
        const auto file = temp.file (juce::String ("empty") + extension);
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (test::extendSparse (file, fourGigabytes));
        EXPECT_LT (secondsToRead (file), generousSeconds);
        SongTags tags;
        EXPECT_FALSE (readTags (file, tags));
        file.deleteFile();
    }
}

// The process's peak resident memory since the last reset, in bytes.
juce::int64 peakMemory()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return (juce::int64) std::stoll (line.substr (6)) * 1024;
    return 0;
}

void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

juce::MemoryBlock bigEndian32 (juce::uint32 value)
{
    const juce::uint8 bytes[] = { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8),
                                  (juce::uint8) value };
    return { bytes, sizeof (bytes) };
}

// An MP3 behind an ID3v2.3 tag of a title and one front cover of
// `pictureBytes` zeros, left as a hole in the file so that it costs no disk.
juce::File mp3WithPictureOf (const test::TempFolder& temp, juce::uint32 pictureBytes)
{
    const auto audio = test::cachedOutput ("untagged", ".mp3", [] {
        auto arguments = test::toneInput (2);
        arguments.addArray ({ "-c:a", "libmp3lame", "-b:a", "64k", "-id3v2_version", "0" });
        return arguments;
    }());

    juce::MemoryOutputStream frames;
    const juce::String title ("Big Picture");
    frames.write ("TIT2", 4);
    frames << bigEndian32 ((juce::uint32) title.length() + 1);
    frames.writeShort (0);
    frames.writeByte (0); // Latin-1
    frames.write (title.toRawUTF8(), (size_t) title.length());

    const char pictureHead[] = "\0image/jpeg\0\3"; // encoding, MIME type, front cover
    const auto pictureHeadSize = sizeof (pictureHead); // with the empty description's terminator
    frames.write ("APIC", 4);
    frames << bigEndian32 ((juce::uint32) pictureHeadSize + pictureBytes);
    frames.writeShort (0);
    frames.write (pictureHead, pictureHeadSize);

    const auto tagSize = (juce::uint32) frames.getDataSize() + pictureBytes;
    const auto file = temp.file ("cover.mp3");
    {
        juce::FileOutputStream out (file);
        out.write ("ID3\3\0\0", 6);
        for (int shift : { 21, 14, 7, 0 })
            out.writeByte ((char) ((tagSize >> shift) & 0x7f));
        out.write (frames.getData(), frames.getDataSize());
    }
    EXPECT_TRUE (test::extendSparse (file, 10 + (juce::int64) tagSize));
    juce::MemoryBlock audioBytes;
    EXPECT_TRUE (audio.loadFileAsData (audioBytes));
    juce::FileOutputStream (file).write (audioBytes.getData(), audioBytes.getSize());
    return file;
}

TEST (DamagedHeaderTags, PicturesAboveTheCapArePassedOverWithoutReadingThemWhole)
{
    const juce::uint32 sizes[] = { 20u << 20, 200u << 20 };
    for (const auto size : sizes)
    {
        SCOPED_TRACE (juce::String (size >> 20) + " MB picture");
        test::TempFolder temp;
        const auto file = mp3WithPictureOf (temp, size);

        resetPeakMemory();
        const auto before = peakMemory();
        EXPECT_FALSE (readEmbeddedPicture (file).has_value());
        SongTags tags;
        ASSERT_TRUE (readTags (file, tags));
        const auto grown = peakMemory() - before;

        EXPECT_EQ (tags.title, "Big Picture");
        EXPECT_FALSE (tags.hasPicture);
        EXPECT_GT (tags.duration, 0.2);
        EXPECT_LT (tags.duration, 0.4);
        // The tag is read at most 32 MB at a time, and no picture is copied.
        EXPECT_LT (grown, (juce::int64) 80 << 20);
    }
}

TEST (DamagedHeaderTags, APictureWithinTheCapStillReads)
{
    test::TempFolder temp;
    const auto file = mp3WithPictureOf (temp, 1u << 20);
    const auto picture = readEmbeddedPicture (file);
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->data.getSize(), (size_t) 1 << 20);
    EXPECT_EQ (picture->mimeType, "image/jpeg");
    SongTags tags;
    ASSERT_TRUE (readTags (file, tags));
    EXPECT_TRUE (tags.hasPicture);
}
} // namespace
} // namespace zelvo
