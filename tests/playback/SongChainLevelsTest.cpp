/*
 * Checks that SongChain scales each song by its own level across a join. Two songs of constant
 * samples are chained, gaplessly or with an overlap, and one rendered block is read back sample by
 * sample. The crossfade test compares a mix at both levels with renders that silence one side in
 * turn, which works because the level scales linearly.
 */
#include "playback/SongChain.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
constexpr int songFrames = 1000;

// What the chain plays of two songs of constant samples at their own levels.
struct TwoSongs
{
    // The songs are constants, 0.5 then 0.8, so each played sample is one of those values times a
    // level.
    TwoSongs (float firstLevel, float secondLevel, juce::int64 overlap)
    {
        first.setSize (2, songFrames);
        second.setSize (2, songFrames);
        first.clear();
        second.clear();
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::FloatVectorOperations::fill (first.getWritePointer (ch), 0.5f, songFrames);
            juce::FloatVectorOperations::fill (second.getWritePointer (ch), 0.8f, songFrames);
        }
        // The sources take the samples as they are when made.
        firstSource = std::make_unique<juce::MemoryAudioSource> (first, false);
        secondSource = std::make_unique<juce::MemoryAudioSource> (second, false);
        // Each song is passed as its source, its length in frames and its level. `overlap` is 0
        // for a gapless join.
        chain.start ({ firstSource.get(), songFrames, firstLevel });
        chain.append ({ secondSource.get(), songFrames, secondLevel }, overlap);

        played.setSize (2, 2 * songFrames);
        played.clear();
        // A single call renders all 2000 frames, so the join falls inside one block.
        chain.getNextAudioBlock (juce::AudioSourceChannelInfo (&played, 0, played.getNumSamples()));
    }

    // Reads the right channel; both channels were filled alike.
    float at (int i) const { return played.getSample (1, i); }

    juce::AudioBuffer<float> first, second, played;
    std::unique_ptr<juce::MemoryAudioSource> firstSource, secondSource;
    SongChain chain;
};

TEST (SongChainLevels, AGaplessJoinSwitchesLevelOnTheNextSongsFirstSample)
{
    TwoSongs songs (1.0f, 0.25f, 0);
    EXPECT_FLOAT_EQ (songs.at (0), 0.5f);
    EXPECT_FLOAT_EQ (songs.at (songFrames - 1), 0.5f);
    // The second song, 0.8 at level 0.25.
    EXPECT_FLOAT_EQ (songs.at (songFrames), 0.2f);
    EXPECT_FLOAT_EQ (songs.at (2 * songFrames - 1), 0.2f);
}

TEST (SongChainLevels, ACrossfadeMixesEachSideAtItsOwnLevel)
{
    constexpr juce::int64 overlap = 200;
    const TwoSongs both (1.0f, 0.5f, overlap), outgoingOnly (1.0f, 0.0f, overlap), incomingOnly (0.0f, 1.0f, overlap);
    // With 200 frames of overlap, the fade covers frames 800 to 999. Across that span, the first
    // song alone at level 1 plus half of the second alone at level 1 must equal the mix.
    const int start = songFrames - (int) overlap;
    for (int i = start; i < songFrames; i += 25)
        EXPECT_NEAR (both.at (i), outgoingOnly.at (i) + 0.5f * incomingOnly.at (i), 1e-6f) << i;
    // Before the fade only the first, after it only the second, each at its level.
    EXPECT_FLOAT_EQ (both.at (start - 1), 0.5f);
    // Frame 1010 comes after the fade, where 0.8 at level 0.5 gives 0.4.
    EXPECT_FLOAT_EQ (both.at (songFrames + 10), 0.4f);
}
} // namespace
} // namespace zelvo
