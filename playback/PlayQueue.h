#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace zelvo
{
/** The songs to play, in playing order, with shuffle and repeat. Sends a change
    message after every mutation. Message thread only. */
class PlayQueue : public juce::ChangeBroadcaster
{
public:
    using SongId = juce::int64;

    /** The numbers are what the settings store keeps. */
    enum class Repeat
    {
        off = 0,
        all = 1,
        one = 2
    };

    /** A stored number as a mode; anything out of range reads as off. */
    static Repeat repeatFromNumber (juce::int64 number);
    /** Off, all, one, then off again. */
    static Repeat following (Repeat mode);

    void setItems (const std::vector<SongId>& ids, int startIndex);
    std::optional<SongId> current() const;
    std::optional<SongId> next (bool automatic);
    /** The song next (true) would move to, without moving. */
    std::optional<SongId> upcoming() const;
    std::optional<SongId> previous();
    std::optional<SongId> jumpTo (int i);
    void playNext (const std::vector<SongId>& ids);
    void add (const std::vector<SongId>& ids);
    void removeAt (int i);
    void removeSongs (const std::set<SongId>& ids);
    void move (int from, int to);
    void setShuffle (bool on);
    void clear();

    /** Sets the repeat mode and announces it. */
    void setRepeat (Repeat mode);

    /** The playing order as decimal ids joined by ",". */
    juce::String toText() const;

    /** Rebuilds the queue from toText()'s form, keeping only ids above 0 that
        still exist; dropped entries before the saved index move it down. */
    void restore (const juce::String& text, int savedIndex, const std::function<bool (SongId)>& exists);

    const std::vector<SongId>& items() const noexcept { return order; }
    const std::vector<SongId>& givenOrder() const noexcept { return given; }
    int currentIndex() const noexcept { return index; }
    int size() const noexcept { return (int) order.size(); }
    bool isEmpty() const noexcept { return order.empty(); }
    bool isShuffled() const noexcept { return shuffle; }
    Repeat repeatMode() const noexcept { return repeat; }

    /** Replaces the shuffle's random source, so a test can fix the order. */
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

private:
    void shuffleKeepingCurrent();
    int firstPositionOf (SongId id) const;

    std::vector<SongId> order;
    std::vector<SongId> given;
    int index = -1;
    bool shuffle = false;
    Repeat repeat = Repeat::off;
    juce::Random random;
};
} // namespace zelvo
