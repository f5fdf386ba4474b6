/*
 * Checks how DiscToc finds track ends, drops audio tracks that cannot fit before a data session,
 * and compares TOCs. Then checks how FileDiscSource turns a folder of WAV files into a TOC and
 * sectors: only 44.1 kHz files become tracks, mono is copied to both channels, and partial sectors
 * are padded with zeros. Last, checks how toSample16 rounds and clips floats.
 */
#include "cd/DiscImages.h"
#include "cd/FileDiscSource.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
TEST (DiscToc, EndsOfTracks)
{
    DiscToc toc;
    toc.tracks = { { 1, 0, true }, { 2, 1000, true }, { 3, 20000, false } };
    toc.leadOut = 30000;
    EXPECT_EQ (toc.trackEnd (0), 1000);
    // An audio track followed by a data track ends one sessionGap before the data track's start.
    EXPECT_EQ (toc.trackEnd (1), 20000 - DiscToc::sessionGap);
    EXPECT_EQ (toc.trackEnd (2), 30000);
}

TEST (DiscToc, AudioThatCannotFitBeforeTheDataSessionIsDropped)
{
    DiscToc toc;
    toc.firstTrack = 1;
    toc.lastTrack = 3;
    toc.tracks = { { 1, 0, true }, { 2, 15000, true }, { 3, 20000, false } };
    toc.leadOut = 30000;
    // The tests' own numbers put sessionGap at 11400. Track 2 would end at 20000 - 11400 = 8600,
    // before its own start of 15000, so it stops being audio.
    toc.dropImpossibleAudioTracks();
    ASSERT_EQ (toc.tracks.size(), 3u);
    EXPECT_FALSE (toc.tracks[1].audio); // would end at 8600, before its start
    EXPECT_TRUE (toc.tracks[0].audio);  // now followed by data: ends at 15000 - 11400
    EXPECT_EQ (toc.trackEnd (0), 3600);

    DiscToc onlyData;
    onlyData.tracks = { { 1, 0, true }, { 2, 100, false } };
    onlyData.leadOut = 500;
    // The one audio track would end at 100 - 11400, before it starts, so it is dropped and no
    // audio is left.
    onlyData.dropImpossibleAudioTracks();
    EXPECT_TRUE (onlyData.isEmpty());
}

TEST (DiscToc, EqualityLooksAtEveryTrack)
{
    DiscToc a;
    a.tracks = { { 1, 0, true }, { 2, 100, true } };
    a.leadOut = 200;
    auto b = a;
    EXPECT_EQ (a, b);
    b.tracks[1].start = 101;
    EXPECT_NE (a, b);
    b = a;
    b.tracks[1].audio = false;
    EXPECT_NE (a, b);
    b = a;
    b.leadOut = 201;
    EXPECT_NE (a, b);
}

TEST (FileDiscSource, TracksFromFilesOfTheRightRate)
{
    test::TempFolder folder;
    // a.wav is 589 mono frames at 44.1 kHz, b.wav is at 48 kHz, c.wav is three full sectors, and
    // d.txt is not audio.
    juce::AudioBuffer<float> mono (1, 589);
    for (int i = 0; i < 589; ++i)
        mono.setSample (0, i, (float) ((i % 100) - 50) / 100.0f);
    ASSERT_TRUE (test::writeWavFile (folder.file ("a.wav"), mono, 44100.0));
    juce::AudioBuffer<float> other (2, 1000);
    other.clear();
    ASSERT_TRUE (test::writeWavFile (folder.file ("b.wav"), other, 48000.0));
    const auto stereo = test::sectorAudio (3, 1);
    ASSERT_TRUE (test::writeCdWav (folder.file ("c.wav"), stereo));
    folder.file ("d.txt").replaceWithText ("not audio");

    const auto files = FileDiscSource::filesOfFolder (folder.path());
    // The 48 kHz file is still listed here; it is left out only when the TOC is read.
    ASSERT_EQ (files.size(), 3);
    FileDiscSource source (files);
    const auto toc = source.readToc();
    ASSERT_EQ (toc.tracks.size(), 2u);
    EXPECT_EQ (toc.firstTrack, 1);
    EXPECT_EQ (toc.lastTrack, 2);
    EXPECT_EQ (toc.tracks[0].start, 0);
    EXPECT_EQ (toc.tracks[1].start, 2); // 589 frames take two sectors
    EXPECT_EQ (toc.tracks[1].number, 2);
    // Track 2 starts at sector 2 and is 3 sectors long, so the lead-out is 5.
    EXPECT_EQ (toc.leadOut, 5);
    EXPECT_TRUE (source.readCdText().isEmpty());

    std::vector<int16_t> audio ((size_t) 4 * DiscSource::samplesPerSector, 1);
    // A return of 0 means no sector was reported unreadable.
    EXPECT_EQ (source.readAudio (0, 2, audio.data(), {}), 0);
    EXPECT_EQ (audio[0], FileDiscSource::toSample16 (mono.getSample (0, 0)));
    EXPECT_EQ (audio[1], audio[0]); // mono on both sides
    // Frame 588 is the first frame of the second sector and is still copied to both channels.
    EXPECT_EQ (audio[2 * 588], audio[2 * 588 + 1]);
    EXPECT_EQ (audio[2 * 589], 0); // the padding of the last sector

    // Four sectors are asked for from sector 2 but the disc ends at 5, and the sector past the end
    // comes back as zeros.
    EXPECT_EQ (source.readAudio (2, 4, audio.data(), {}), 0);
    EXPECT_TRUE (std::equal (stereo.begin(), stereo.end(), audio.begin()));
    EXPECT_TRUE (std::all_of (audio.begin() + (std::ptrdiff_t) stereo.size(), audio.end(), [] (int16_t s) { return s == 0; }));
}

// Ties round to even: 1.5 gives 2, 2.5 gives 2, and both 0.5 and -0.5 give 0. 1.0 clips to 32767,
// and -1.0 and below clip to -32768.
TEST (FileDiscSource, SampleConversionRoundsHalfToEvenAndClips)
{
    const struct
    {
        float in;
        int out;
    } cases[] = { { 1.0f, 32767 }, { -1.0f, -32768 }, { -1.5f, -32768 }, { 0.5f / 32768.0f, 0 },
                  { 1.5f / 32768.0f, 2 }, { -0.5f / 32768.0f, 0 }, { 2.5f / 32768.0f, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (FileDiscSource::toSample16 (c.in), c.out) << c.in;
}
} // namespace
} // namespace zelvo
