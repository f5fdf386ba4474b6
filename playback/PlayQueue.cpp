/*
 * Holds the songs to play twice: order is the playing sequence, and given is the same songs in the
 * order they were supplied, which turning shuffle off restores. index points into order and is -1
 * when order is empty. Navigation and edits adjust index so it keeps following the current song,
 * and each mutating method that gets past its checks ends with sendChangeMessage().
 */
#include "playback/PlayQueue.h"

#include <algorithm>

namespace zelvo
{
void PlayQueue::setItems (const std::vector<SongId>& ids, int startIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    order = ids;
    // given takes the same list before any shuffle, so turning shuffle off later restores this
    // order.
    given = ids;

    // A negative start selects the first song, one past the end the last: with 3 songs, -1 gives 0
    // and 7 gives 2.
    if (order.empty())
        index = -1;
    else if (startIndex < 0)
        index = 0;
    else
        index = std::min (startIndex, (int) order.size() - 1);

    // With shuffle on, the chosen start song is moved to the front and index becomes 0.
    if (shuffle)
        shuffleKeepingCurrent();

    sendChangeMessage();
}

std::optional<PlayQueue::SongId> PlayQueue::current() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (index < 0 || index >= (int) order.size())
        return std::nullopt;
    return order[(size_t) index];
}

std::optional<PlayQueue::SongId> PlayQueue::next (bool automatic)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (order.empty())
        return std::nullopt;

    // An automatic advance under repeat one stays on the same song and sends no change message; a
    // manual next still moves on.
    if (automatic && repeat == Repeat::one)
        return current();

    // At the end, repeat all and repeat one wrap to the first song; with repeat off index stays on
    // the last song and nothing is returned.
    if (index + 1 < (int) order.size())
        ++index;
    else if (repeat == Repeat::all || repeat == Repeat::one)
        index = 0;
    else
        return std::nullopt;

    sendChangeMessage();
    return current();
}

std::optional<PlayQueue::SongId> PlayQueue::upcoming() const
{
    if (order.empty())
        return std::nullopt;
    // Same choices as next (true), without moving.
    if (repeat == Repeat::one)
        return current();
    if (index + 1 < (int) order.size())
        return order[(size_t) (index + 1)];
    if (repeat == Repeat::all)
        return order.front();
    return std::nullopt;
}

std::optional<PlayQueue::SongId> PlayQueue::previous()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (order.empty())
        return std::nullopt;

    // At the first song, repeat all wraps to the last; otherwise index stays on the first song and
    // a change is still announced.
    if (index > 0)
        --index;
    else if (repeat == Repeat::all)
        index = (int) order.size() - 1;
    else
        index = 0;

    sendChangeMessage();
    return current();
}

std::optional<PlayQueue::SongId> PlayQueue::jumpTo (int i)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (i < 0 || i >= (int) order.size())
        return std::nullopt;

    index = i;
    sendChangeMessage();
    return current();
}

void PlayQueue::playNext (const std::vector<SongId>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto insertAt = order.empty() ? order.begin() : order.begin() + (std::max (index, -1) + 1);
    order.insert (insertAt, ids.begin(), ids.end());
    given.insert (given.end(), ids.begin(), ids.end());

    // Adding to a queue with no current song makes the first song current.
    if (index < 0 && ! order.empty())
        index = 0;

    sendChangeMessage();
}

void PlayQueue::add (const std::vector<SongId>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    order.insert (order.end(), ids.begin(), ids.end());
    given.insert (given.end(), ids.begin(), ids.end());

    if (index < 0 && ! order.empty())
        index = 0;

    sendChangeMessage();
}

void PlayQueue::removeAt (int i)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (i < 0 || i >= (int) order.size())
        return;

    const auto id = order[(size_t) i];
    order.erase (order.begin() + i);

    // Only the first matching entry in given is removed, so other copies of the same id stay.
    const auto inGiven = std::find (given.begin(), given.end(), id);
    if (inGiven != given.end())
        given.erase (inGiven);

    // Example: with index 3, removing position 1 makes index 2 so the same song stays current;
    // removing the current song leaves index on the one that followed, or on the new last song.
    if (i < index)
        --index;
    index = std::min (index, (int) order.size() - 1);

    sendChangeMessage();
}

void PlayQueue::removeSongs (const std::set<SongId>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    int keptBefore = 0;
    // Counts the surviving songs before the current one, which becomes the new index. Example:
    // order a,b,c,d at index 2; removing a and c keeps b before it, giving b,d with index 1 on d.
    for (int i = 0; i < index && i < (int) order.size(); ++i)
        if (ids.count (order[(size_t) i]) == 0)
            ++keptBefore;

    const auto removed = [&ids] (SongId id) { return ids.count (id) != 0; };
    order.erase (std::remove_if (order.begin(), order.end(), removed), order.end());
    given.erase (std::remove_if (given.begin(), given.end(), removed), given.end());

    index = order.empty() ? -1 : std::min ((int) order.size() - 1, keptBefore);
    sendChangeMessage();
}

void PlayQueue::move (int from, int to)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (from < 0 || from >= (int) order.size())
        return;

    const auto currentId = current();
    const auto id = order[(size_t) from];
    order.erase (order.begin() + from);
    // to is clamped after the removal, so any large value moves the song to the end.
    to = juce::jlimit (0, (int) order.size(), to);
    order.insert (order.begin() + to, id);

    // The current song is found again by id; with duplicates its first copy becomes current.
    if (currentId)
        index = firstPositionOf (*currentId);

    sendChangeMessage();
}

void PlayQueue::setShuffle (bool on)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (on == shuffle)
        return;

    shuffle = on;

    if (on)
    {
        // Turning shuffle on first saves the current order into given.
        given = order;
        shuffleKeepingCurrent();
    }
    else
    {
        const auto currentId = current();
        // Turning it off restores given and finds the current song's first copy there, falling
        // back to the first song if it is gone.
        order = given;
        if (order.empty())
            index = -1;
        else
            index = currentId ? std::max (0, firstPositionOf (*currentId)) : 0;
    }

    sendChangeMessage();
}

void PlayQueue::clear()
{
    JUCE_ASSERT_MESSAGE_THREAD
    order.clear();
    given.clear();
    index = -1;
    sendChangeMessage();
}

PlayQueue::Repeat PlayQueue::repeatFromNumber (juce::int64 number)
{
    // 1 and 2 map to all and one; every other number, 0 and negatives included, reads as off.
    return number == 1 ? Repeat::all : number == 2 ? Repeat::one : Repeat::off;
}

PlayQueue::Repeat PlayQueue::following (Repeat mode)
{
    return mode == Repeat::off ? Repeat::all : mode == Repeat::all ? Repeat::one : Repeat::off;
}

void PlayQueue::setRepeat (Repeat mode)
{
    JUCE_ASSERT_MESSAGE_THREAD
    repeat = mode;
    sendChangeMessage();
}

juce::String PlayQueue::toText() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::StringArray parts;
    for (auto id : order)
        parts.add (juce::String (id));
    return parts.joinIntoString (",");
}

void PlayQueue::restore (const juce::String& text, int savedIndex, const std::function<bool (SongId)>& exists)
{
    JUCE_ASSERT_MESSAGE_THREAD
    std::vector<SongId> kept;
    int newIndex = savedIndex;

    const auto tokens = juce::StringArray::fromTokens (text, ",", {});
    for (int i = 0; i < tokens.size(); ++i)
    {
        // Tokens that don't parse read as 0 and are dropped like missing songs; with no exists
        // callback nothing is kept.
        const auto id = (SongId) tokens[i].getLargeIntValue();
        if (id > 0 && exists && exists (id))
            kept.push_back (id);
        else if (i < savedIndex)
            --newIndex;
    }

    order = kept;
    given = kept;
    index = order.empty() ? -1 : juce::jlimit (0, (int) order.size() - 1, newIndex);
    sendChangeMessage();
}

void PlayQueue::shuffleKeepingCurrent()
{
    const auto currentId = current();

    // Shuffles the whole order with random, then swaps the current song to the front so playback
    // continues from it.
    for (int i = (int) order.size() - 1; i >= 1; --i)
        std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);

    if (currentId)
    {
        const auto at = firstPositionOf (*currentId);
        if (at > 0)
            std::swap (order[0], order[(size_t) at]);
    }

    // index becomes 0 even when no song was current, as long as the queue has items.
    index = order.empty() ? -1 : 0;
}

int PlayQueue::firstPositionOf (SongId id) const
{
    const auto it = std::find (order.begin(), order.end(), id);
    // -1 when id is not in order.
    return it == order.end() ? -1 : (int) (it - order.begin());
}
} // namespace zelvo
