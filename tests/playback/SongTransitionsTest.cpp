/*
 * Tests SongTransitions::joinBetween against a table of choices and song pairs, and
 * PlayQueue::upcoming under each repeat mode. The join depends on the gapless, crossfade and smart
 * choices and on whether playback is shuffled. It also depends on the album, album artist, disc
 * and track number of the two songs.
 */
#include "playback/AudioEngine.h"
#include "playback/PlayQueue.h"
#include "playback/SongTransitions.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Builds a song with only album, album artist, disc and track set; every other field keeps its
// default.
Song track (const juce::String& album, int disc, int number, const juce::String& albumArtist = "Band")
{
    Song song;
    song.album = album;
    song.albumArtist = albumArtist;
    song.discNo = disc;
    song.trackNo = number;
    return song;
}

// Which join leads from one song into the next: gapless (0), a crossfade of
// the chosen length, or none (stop and load).
TEST (SongTransitions, TheJoinFollowsTheChoicesAndTheAlbum)
{
    AudioEngine engine;
    PlayQueue queue;
    // The lookup given here returns no song for any id.
    SongTransitions transitions (engine, queue, [] (juce::int64) { return std::optional<Song>(); });

    const auto a1 = track ("A", 1, 1), a2 = track ("A", 1, 2), a3 = track ("A", 1, 3);
    const auto a2d2 = track ("A", 2, 1), otherOwner = track ("A", 1, 2, "Someone else");
    const auto b1 = track ("B", 1, 1), untitled1 = track ("", 1, 1), untitled2 = track ("", 1, 2);

    struct Case
    {
        const char* what;
        bool gapless, crossfade, smart;
        // These are references to the songs declared above, which outlive the table.
        const Song& from;
        const Song& to;
        bool shuffled;
        std::optional<double> expected;
    };
    // `expected` is the join in seconds: 0.0 for gapless, 5.0 for the crossfade length set below,
    // nullopt for none. With smart on, the next track, or the first track of the next disc, on the
    // same named album by the same album artist joins gaplessly even with gapless off. Every other
    // smart pair in the table fades.
    const Case cases[] {
        { "gapless, next track", true, false, true, a1, a2, false, 0.0 },
        { "gapless, other album", true, false, true, a1, b1, false, 0.0 },
        { "neither", false, false, true, a1, b1, false, std::nullopt },
        { "crossfade, other album", true, true, true, a1, b1, false, 5.0 },
        { "smart: next track joins", true, true, true, a1, a2, false, 0.0 },
        { "smart: next disc joins", false, true, true, a3, a2d2, false, 0.0 },
        { "smart: a track skipped fades", true, true, true, a1, a3, false, 5.0 },
        { "smart: backwards fades", true, true, true, a2, a1, false, 5.0 },
        { "smart: another album artist fades", true, true, true, a1, otherOwner, false, 5.0 },
        { "smart: no album name fades", true, true, true, untitled1, untitled2, false, 5.0 },
        { "smart: shuffled fades", true, true, true, a1, a2, true, 5.0 },
        { "not smart: album fades", true, true, false, a1, a2, false, 5.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The choices are gapless, crossfade, a crossfade length of 5.0, and smart. They are set
        // afresh for each case on the same object.
        transitions.setChoices ({ c.gapless, c.crossfade, 5.0, c.smart });
        EXPECT_EQ (transitions.joinBetween (c.from, c.to, c.shuffled), c.expected);
    }
}

TEST (SongTransitions, TheUpcomingSongFollowsRepeatWithoutMovingTheQueue)
{
    PlayQueue queue;
    EXPECT_EQ (queue.upcoming(), std::nullopt);
    // Items 1, 2, 3 start at index 1, which is item 2, so item 3 is upcoming.
    queue.setItems ({ 1, 2, 3 }, 1);
    EXPECT_EQ (queue.upcoming(), std::optional<juce::int64> (3));
    // At the last item, before any repeat mode is set, nothing follows.
    queue.jumpTo (2);
    EXPECT_EQ (queue.upcoming(), std::nullopt);
    // Repeat all wraps to the first item.
    queue.setRepeat (PlayQueue::Repeat::all);
    EXPECT_EQ (queue.upcoming(), std::optional<juce::int64> (1));
    // Repeat one gives the current item again.
    queue.setRepeat (PlayQueue::Repeat::one);
    EXPECT_EQ (queue.upcoming(), std::optional<juce::int64> (3));
    // Asking for the upcoming item has not moved the index.
    EXPECT_EQ (queue.currentIndex(), 2);
    // What the queue says comes next is where an automatic next goes.
    EXPECT_EQ (queue.next (true), std::optional<juce::int64> (3));
}
} // namespace
} // namespace zelvo
