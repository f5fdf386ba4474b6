/*
 * Exercises PlayQueue, a list of song ids with a current index, through its public calls: clamping
 * on set, next and previous under each repeat mode, inserts, removals, moves, seeded shuffle, text
 * save and restore, and change notices. ChangeCounter listens as a juce::ChangeListener and
 * flushes the queue's pending messages itself, so notices can be counted without running a message
 * loop. Most cases build a fresh queue; a few chain calls on one queue where the sequence itself
 * is under test.
 */
#include "playback/PlayQueue.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
using Ids = std::vector<PlayQueue::SongId>;

// Registers in its constructor and unregisters in its destructor, so it must not outlive the queue
// it holds by reference.
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (PlayQueue& q) : queue (q) { queue.addChangeListener (this); }
    ~ChangeCounter() override { queue.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    // Delivers any queued change message at once, then returns the count and resets it to zero, so
    // each call counts only the notices since the previous call.
    int delivered()
    {
        queue.dispatchPendingMessages();
        return std::exchange (count, 0);
    }

    PlayQueue& queue;
    int count = 0;
};

TEST (PlayQueue, SetItemsClampsTheStart)
{
    PlayQueue q;
    // The start is clamped to the items: with four items, -5 gives 0 and 99 gives 3.
    const std::pair<int, int> cases[] { { -5, 0 }, { 0, 0 }, { 2, 2 }, { 99, 3 } };
    for (auto [start, expected] : cases)
    {
        q.setItems ({ 10, 20, 30, 40 }, start);
        EXPECT_EQ (q.currentIndex(), expected) << start;
    }
    // An empty list leaves no current song, whatever start is passed.
    q.setItems ({}, 3);
    EXPECT_EQ (q.currentIndex(), -1);
    EXPECT_FALSE (q.current().has_value());
}

TEST (PlayQueue, NextAndPreviousFollowTheRepeatMode)
{
    struct Case
    {
        PlayQueue::Repeat repeat;
        int from;
        bool automatic;
        std::optional<PlayQueue::SongId> nextGives;
        int indexAfterNext;
    };
    // From the last of three songs, repeat all wraps round to song 1 at index 0.
    const Case cases[] {
        { PlayQueue::Repeat::off, 2, false, std::nullopt, 2 }, // end of the queue: nothing, index kept
        { PlayQueue::Repeat::all, 2, false, 1, 0 },
        { PlayQueue::Repeat::one, 2, false, 1, 0 },            // by hand, repeat one still moves on
        { PlayQueue::Repeat::one, 1, true, 2, 1 },             // at a song's end it stays
        { PlayQueue::Repeat::off, 0, true, 2, 1 },
    };
    for (const auto& c : cases)
    {
        PlayQueue q;
        q.setItems ({ 1, 2, 3 }, c.from);
        q.setRepeat (c.repeat);
        EXPECT_EQ (q.next (c.automatic), c.nextGives) << (int) c.repeat << " from " << c.from;
        EXPECT_EQ (q.currentIndex(), c.indexAfterNext);
    }

    // At the first song, previous stays at 0 for off and for one, and wraps to the last index, 2,
    // for all.
    const std::pair<PlayQueue::Repeat, int> previousAtStart[] { { PlayQueue::Repeat::off, 0 }, { PlayQueue::Repeat::all, 2 }, { PlayQueue::Repeat::one, 0 } };
    for (auto [repeat, expected] : previousAtStart)
    {
        PlayQueue q;
        q.setItems ({ 1, 2, 3 }, 0);
        q.setRepeat (repeat);
        q.previous();
        EXPECT_EQ (q.currentIndex(), expected) << (int) repeat;
    }

    PlayQueue empty;
    EXPECT_FALSE (empty.next (false).has_value());
    EXPECT_FALSE (empty.previous().has_value());
}

TEST (PlayQueue, RepeatOneAtTheEndSendsNoChange)
{
    PlayQueue q;
    ChangeCounter changes (q);
    q.setItems ({ 1, 2 }, 0);
    q.setRepeat (PlayQueue::Repeat::one);
    // Drains the notices from setup so only the next call is counted.
    changes.delivered();

    // An automatic next under repeat one returns the same song; the index does not move, so no
    // notice is sent.
    EXPECT_EQ (q.next (true), std::optional<PlayQueue::SongId> (1));
    EXPECT_EQ (changes.delivered(), 0);
}

TEST (PlayQueue, InsertingAndRemovingKeepTheCurrentSong)
{
    PlayQueue q;
    q.setItems ({ 1, 2, 3, 4 }, 1);

    // The new songs go right after the current song, at index 1, while the given order appends
    // them at the end.
    q.playNext ({ 7, 8 });
    EXPECT_EQ (q.items(), (Ids { 1, 2, 7, 8, 3, 4 }));
    EXPECT_EQ (q.givenOrder(), (Ids { 1, 2, 3, 4, 7, 8 }));
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (2));

    q.removeAt (0); // before the current one
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (2));
    q.removeAt (0); // the current one: the following song becomes current
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (7));
    // An index past the end is ignored, leaving four items: 7, 8, 3 and 4.
    q.removeAt (42);
    EXPECT_EQ (q.size(), 4);

    q.jumpTo (3);
    q.removeAt (3); // the last, current: index follows to the new last
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (3));

    // On an empty queue, the first song added by either playNext or add becomes current, and
    // removing every song gives -1.
    PlayQueue fresh;
    fresh.playNext ({ 5 });
    EXPECT_EQ (fresh.currentIndex(), 0);
    fresh.clear();
    fresh.add ({ 6, 7 });
    EXPECT_EQ (fresh.current(), std::optional<PlayQueue::SongId> (6));
    fresh.removeAt (0);
    fresh.removeAt (0);
    EXPECT_EQ (fresh.currentIndex(), -1);
}

TEST (PlayQueue, RemoveSongsCountsSurvivorsBeforeTheCurrentOne)
{
    struct Case
    {
        Ids items;
        int index;
        std::set<PlayQueue::SongId> removed;
        Ids left;
        int indexAfter;
    };
    // The first case removes songs 1 and 3 while song 4 is current; only song 2 survives before
    // it, so the index becomes 1 in {2, 4, 5}.
    const Case cases[] {
        { { 1, 2, 3, 4, 5 }, 3, { 1, 3 }, { 2, 4, 5 }, 1 },
        { { 1, 2, 3, 4, 5 }, 3, { 4 }, { 1, 2, 3, 5 }, 3 },          // current removed: next one
        { { 1, 2, 3 }, 2, { 3 }, { 1, 2 }, 1 },                       // current was last
        { { 1, 2, 1, 3 }, 3, { 1 }, { 2, 3 }, 1 },                    // duplicates all go
        { { 1, 2 }, 0, { 1, 2 }, {}, -1 },
    };
    for (const auto& c : cases)
    {
        PlayQueue q;
        q.setItems (c.items, c.index);
        q.removeSongs (c.removed);
        EXPECT_EQ (q.items(), c.left);
        EXPECT_EQ (q.givenOrder(), c.left);
        EXPECT_EQ (q.currentIndex(), c.indexAfter);
    }
}

TEST (PlayQueue, MoveKeepsTheCurrentSongAndClampsTheTarget)
{
    struct Case
    {
        int from, to;
        Ids after;
        int index;
    };
    // With song 2 current at index 1, moving song 1 to the end shifts song 2 to index 0. Targets
    // of 99 and -4 are clamped to the ends, and a source of 9 is out of range, so nothing changes.
    const Case cases[] {
        { 0, 3, { 2, 3, 4, 1 }, 0 },
        { 3, 0, { 4, 1, 2, 3 }, 2 },
        { 1, 99, { 1, 3, 4, 2 }, 3 },
        { 2, -4, { 3, 1, 2, 4 }, 2 },
        { 9, 0, { 1, 2, 3, 4 }, 1 },
    };
    for (const auto& c : cases)
    {
        PlayQueue q;
        q.setItems ({ 1, 2, 3, 4 }, 1); // song 2 is current
        q.move (c.from, c.to);
        EXPECT_EQ (q.items(), c.after) << c.from << " -> " << c.to;
        EXPECT_EQ (q.currentIndex(), c.index);
    }
}

TEST (PlayQueue, ShuffleLeadsWithTheCurrentSongAndUnshuffleGoesBack)
{
    Ids ids;
    for (PlayQueue::SongId i = 1; i <= 50; ++i)
        ids.push_back (i);

    PlayQueue q;
    // A fixed seed makes the shuffled order the same on every run.
    q.setRandomSeed (1234);
    q.setItems (ids, 17);
    q.setShuffle (true);

    // The current song, 18 at index 17, is moved to the front, and the rest must be a reordering
    // of the same 50 ids.
    EXPECT_EQ (q.currentIndex(), 0);
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (18));
    EXPECT_NE (q.items(), ids);
    auto sorted = q.items();
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (sorted, ids);

    q.jumpTo (5);
    const auto playing = *q.current();
    // Turning shuffle off restores the given order and keeps whichever song was current.
    q.setShuffle (false);
    EXPECT_EQ (q.items(), ids);
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (playing));

    // New items while shuffled are shuffled too, the chosen start first.
    q.setShuffle (true);
    q.setItems (ids, 30);
    EXPECT_EQ (q.current(), std::optional<PlayQueue::SongId> (31));
    EXPECT_EQ (q.currentIndex(), 0);
}

TEST (PlayQueue, TextRoundTripAndRestoreDropsUnknownEntries)
{
    PlayQueue q;
    q.setItems ({ 5, 3, 9 }, 1);
    EXPECT_EQ (q.toText(), "5,3,9");

    const auto known = [] (PlayQueue::SongId id) { return id == 5 || id == 3 || id == 9 || id == 7; };

    struct Case
    {
        const char* text;
        int savedIndex;
        Ids items;
        int index;
    };
    // Unknown, zero, negative and non-numeric entries are dropped and the saved index follows its
    // song. In "5,42,9" with index 2, song 9 ends up at index 1. An index past the end, such as 7
    // for two songs, is clamped to the last song.
    const Case cases[] {
        { "5,3,9", 1, { 5, 3, 9 }, 1 },
        { "42,0,abc,7", 2, { 7 }, 0 },   // an unknown id, a zero and a non-number before the index
        { "5,42,9", 2, { 5, 9 }, 1 },
        { "5,3", 7, { 5, 3 }, 1 },
        { "", 0, {}, -1 },
        { "-3,9", 0, { 9 }, 0 },
    };
    for (const auto& c : cases)
    {
        PlayQueue restored;
        restored.restore (c.text, c.savedIndex, known);
        EXPECT_EQ (restored.items(), c.items) << c.text;
        EXPECT_EQ (restored.givenOrder(), c.items);
        EXPECT_EQ (restored.currentIndex(), c.index) << c.text;
    }
}

TEST (PlayQueue, EveryMutationAnnouncesItself)
{
    PlayQueue q;
    ChangeCounter changes (q);

    q.setItems ({ 1, 2, 3 }, 0);
    EXPECT_EQ (changes.delivered(), 1);
    // Setting shuffle to the value it already has, an out-of-range jumpTo and an out-of-range move
    // each change nothing and send no notice.
    q.setShuffle (false); // unchanged: returns early
    EXPECT_EQ (changes.delivered(), 0);
    q.jumpTo (9);
    EXPECT_EQ (changes.delivered(), 0);
    q.move (9, 0);
    EXPECT_EQ (changes.delivered(), 0);
    q.next (false);
    EXPECT_EQ (changes.delivered(), 1);
    q.add ({ 4 });
    EXPECT_EQ (changes.delivered(), 1);
}
} // namespace
} // namespace zelvo
