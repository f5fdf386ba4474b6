/*
 * Checks computeWaveform, which decodes an audio file through a format manager into equal-length
 * peak and RMS byte arrays with one value per bin, and the database round trip of those arrays
 * through storeWaveform and loadWaveform. Each test writes WAV files of known signals into a
 * temporary folder, so the expected bytes follow from amplitude times 255. The fixture registers
 * the basic formats before each test, and the stop callback lets a test count decoding blocks or
 * cut them short. The storage tests read the waveforms table directly to pin down its blob layout
 * and the modification-time check.
 */
#include "analysis/Waveform.h"
#include "library/Database.h"
#include "library/Statement.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zelvo
{
namespace
{
constexpr double rate = 44100.0;

// A square wave of the given amplitude per channel, switching every 50 frames.
juce::AudioBuffer<float> squareWave (std::vector<float> amplitudes, int frames)
{
    // One channel per amplitude; a full period is 100 frames, so both the peak and the RMS equal
    // the amplitude.
    juce::AudioBuffer<float> audio ((int) amplitudes.size(), frames);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, ((i / 50) % 2 == 0 ? 1.0f : -1.0f) * amplitudes[(size_t) c]);
    return audio;
}

// This is also true for an empty vector, which is why callers assert the size first.
bool allEqual (const std::vector<juce::uint8>& bytes, int value)
{
    return std::all_of (bytes.begin(), bytes.end(), [value] (juce::uint8 b) { return b == value; });
}

// The modification time stored here is what loadWaveform later compares against; a zero id means
// the insert failed.
juce::int64 addSong (Database& db, const juce::String& path, juce::int64 fileMtime)
{
    test::SongRow row (path);
    row.fileMtime = fileMtime;
    const auto id = test::insertSong (db, row);
    EXPECT_NE (id, 0);
    return id;
}

class WaveformTest : public ::testing::Test
{
protected:
    juce::File write (const juce::String& name, const juce::AudioBuffer<float>& audio, int bits = 16)
    {
        auto file = temp.file (name);
        EXPECT_TRUE (test::writeWavFile (file, audio, rate, bits));
        return file;
    }

    Waveform compute (const juce::File& file)
    {
        // The stop callback always answers false, so the whole file is decoded.
        return computeWaveform (formats, file, [] { return false; });
    }

    test::TempFolder temp;
    juce::AudioFormatManager formats;

    // WAV is among the basic formats; with nothing registered, no file could be opened.
    void SetUp() override { formats.registerBasicFormats(); }
};

struct LevelCase
{
    const char* name;
    std::vector<float> amplitudes;
    int bits;
    int expectedPeak;
    int expectedRms;
};

TEST_F (WaveformTest, SteadySignalsGiveTheSameLevelInEveryBin)
{
    const LevelCase cases[] = {
        { "full-scale square, 16-bit stereo", { 1.0f, 1.0f }, 16, 255, 255 },
        { "full-scale square, float mono", { 1.0f }, 32, 255, 255 },
        // Louder than full scale is still full scale.
        { "over full scale, float stereo", { 1.5f, 1.5f }, 32, 255, 255 },
        { "silence", { 0.0f, 0.0f }, 16, 0, 0 },
        // The louder channel wins in every frame: 0.5 of 255 is 127.5, which goes to the even 128.
        { "right channel louder", { 0.25f, 0.5f }, 16, 128, 128 },
        { "left channel louder", { 0.5f, 0.25f }, 16, 128, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Not a multiple of 1800 frames, so bins differ in size.
        const auto file = write ("steady.wav", squareWave (c.amplitudes, 3 * 44100 + 17), c.bits);
        const auto waveform = compute (file);
        // The bin count is fixed whatever the length; 132317 frames give about 73.5 frames per
        // bin.
        ASSERT_EQ (waveform.peak.size(), (size_t) Waveform::numBins);
        ASSERT_EQ (waveform.rms.size(), (size_t) Waveform::numBins);
        EXPECT_TRUE (allEqual (waveform.peak, c.expectedPeak));
        EXPECT_TRUE (allEqual (waveform.rms, c.expectedRms));
    }
}

TEST_F (WaveformTest, BinsFollowTheSongsDurationAndPeakDiffersFromRms)
{
    // First half a sine at 0.8, second half silent: the peak of a sine is its
    // amplitude, its RMS that over the square root of two. Bins are 49 frames
    // long, one whole period of a 900 Hz sine.
    const int frames = 2 * 44100;
    juce::AudioBuffer<float> audio (1, frames);
    audio.clear();
    for (int i = 0; i < frames / 2; ++i)
        audio.setSample (0, i, 0.8f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 900.0 * i / rate));

    const auto waveform = compute (write ("half.wav", audio, 32));
    ASSERT_EQ (waveform.peak.size(), (size_t) Waveform::numBins);
    // The peak is 0.8 × 255 = 204; the RMS is 0.8 / √2 ≈ 0.566, and 0.566 × 255 ≈ 144.2 gives 144.
    for (int bin : { 0, 450, 899 })
    {
        EXPECT_EQ (waveform.peak[(size_t) bin], 204) << bin;
        EXPECT_EQ (waveform.rms[(size_t) bin], 144) << bin;
    }
    // At 49 frames per bin, bin 900 starts at frame 44100, exactly where the silence begins.
    for (int bin : { 900, 1350, 1799 })
    {
        EXPECT_EQ (waveform.peak[(size_t) bin], 0) << bin;
        EXPECT_EQ (waveform.rms[(size_t) bin], 0) << bin;
    }
}

TEST_F (WaveformTest, SongShorterThanTheBinCountLeavesEmptyBinsAtZero)
{
    // 900 frames: frame f falls in bin 2f, so every odd bin stays empty.
    const auto waveform = compute (write ("short.wav", squareWave ({ 1.0f }, 900)));
    // Empty bins hold 0 rather than being dropped, so both arrays keep the full bin count.
    ASSERT_EQ (waveform.peak.size(), (size_t) Waveform::numBins);
    for (size_t bin = 0; bin < (size_t) Waveform::numBins; ++bin)
    {
        EXPECT_EQ (waveform.peak[bin], bin % 2 == 0 ? 255 : 0) << bin;
        EXPECT_EQ (waveform.rms[bin], bin % 2 == 0 ? 255 : 0) << bin;
    }
}

TEST_F (WaveformTest, UndecodableOrMissingFilesGiveNoWaveform)
{
    auto garbage = temp.file ("garbage.wav");
    garbage.replaceWithText ("this is not audio");
    // Text under a .wav name cannot be decoded and a missing file cannot be opened; both give an
    // empty waveform.
    EXPECT_TRUE (compute (garbage).isEmpty());
    EXPECT_TRUE (compute (temp.file ("missing.flac")).isEmpty());

    juce::AudioBuffer<float> nothing (2, 0);
    // A valid WAV with zero frames also yields nothing to draw.
    EXPECT_TRUE (compute (write ("empty.wav", nothing)).isEmpty());
}

TEST_F (WaveformTest, ShouldStopIsAskedBeforeEveryBlockAndAbandonsTheWork)
{
    // Three whole blocks of 65536 frames and a partial fourth.
    const auto file = write ("blocks.wav", squareWave ({ 1.0f, 1.0f }, 3 * 65536 + 1000));

    int calls = 0;
    const auto whole = computeWaveform (formats, file, [&] { ++calls; return false; });
    EXPECT_FALSE (whole.isEmpty());
    // Three whole blocks plus one partial block is four blocks, and the callback is asked once
    // before each.
    EXPECT_EQ (calls, 4);

    for (int stopAt : { 1, 2, 4 })
    {
        calls = 0;
        // Even a stop before the last block (stopAt 4) leaves the result empty rather than
        // partial.
        const auto stopped = computeWaveform (formats, file, [&] { return ++calls == stopAt; });
        EXPECT_TRUE (stopped.isEmpty()) << stopAt;
        EXPECT_EQ (calls, stopAt) << "asked again after saying stop";
    }
}

TEST_F (WaveformTest, StoredWaveformsRoundTripOnlyForTheSameModificationTime)
{
    Database db (temp.file ("library.db"));
    const auto song = addSong (db, "/music/a.flac", 1000);

    Waveform waveform;
    for (int i = 0; i < Waveform::numBins; ++i)
    {
        waveform.peak.push_back ((juce::uint8) (i % 256));
        waveform.rms.push_back ((juce::uint8) ((i * 7) % 256));
    }
    EXPECT_TRUE (loadWaveform (db, song, 1000).isEmpty());

    storeWaveform (db, song, 1000, waveform);
    const auto loaded = loadWaveform (db, song, 1000);
    EXPECT_EQ (loaded.peak, waveform.peak);
    EXPECT_EQ (loaded.rms, waveform.rms);

    Statement blob (db, "SELECT length(peaks), substr(peaks, 1801, 3) FROM waveforms WHERE song_id = ?");
    blob.bind (1, song);
    ASSERT_TRUE (blob.step());
    // Peaks and RMS share one blob with the peaks first: 2 × 1800 = 3600 bytes.
    EXPECT_EQ (blob.columnInt (0), 3600);
    const auto rmsStart = blob.columnBlob (1);
    // SQL substr counts from 1, so bytes 1801 to 1803 are rms[0..2], which are 0, 7 and 14 by i ×
    // 7 % 256.
    EXPECT_EQ (rmsStart, juce::MemoryBlock ("\0\7\16", 3)); // rms bytes follow the peaks

    // The file changed since: the cached picture no longer applies.
    EXPECT_TRUE (loadWaveform (db, song, 2000).isEmpty());

    // A newer computation replaces the row.
    Waveform flat { std::vector<juce::uint8> (Waveform::numBins, 9), std::vector<juce::uint8> (Waveform::numBins, 3) };
    storeWaveform (db, song, 2000, flat);
    // storeWaveform replaced the row, so the older time 1000 no longer matches.
    EXPECT_TRUE (loadWaveform (db, song, 1000).isEmpty());
    EXPECT_EQ (loadWaveform (db, song, 2000).peak, flat.peak);
}

TEST_F (WaveformTest, BlobsOfAnyOtherSizeAreIgnoredAndIncompleteWaveformsNotStored)
{
    Database db (temp.file ("library.db"));
    const auto song = addSong (db, "/music/a.flac", 1000);

    // Only exactly 3600 bytes is accepted; one byte short, one byte over, half size and empty all
    // load as empty.
    for (size_t size : { (size_t) 3599, (size_t) 3601, (size_t) 1800, (size_t) 0 })
    {
        Statement insert (db, "INSERT OR REPLACE INTO waveforms (song_id, file_mtime, peaks) VALUES (?, 1000, ?)");
        juce::MemoryBlock blob (size, true);
        insert.bind (1, song).bind (2, blob);
        ASSERT_TRUE (insert.run());
        EXPECT_TRUE (loadWaveform (db, song, 1000).isEmpty()) << size;
    }

    // A lopsided waveform never reaches the table.
    Waveform lopsided { std::vector<juce::uint8> (Waveform::numBins, 1), {} };
    storeWaveform (db, song, 1000, lopsided);
    Statement size (db, "SELECT length(peaks) FROM waveforms WHERE song_id = ?");
    size.bind (1, song);
    ASSERT_TRUE (size.step());
    // The row still holds the zero-length blob from the last loop pass, which shows storeWaveform
    // left it untouched.
    EXPECT_EQ (size.columnInt (0), 0);
}
} // namespace
} // namespace zelvo
