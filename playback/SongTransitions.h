#pragma once

#include "library/Song.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace zelvo
{
class AudioEngine;
class PlayQueue;

/** Lines up the song that follows the playing one in the engine, a few
    seconds before the end, so that it starts without a gap or with a
    crossfade, and drops it again when the queue, shuffle or repeat change
    what follows. Message thread only.

    "Smart" transitions join an album's tracks played in order gaplessly
    and crossfade everything else. */
class SongTransitions
{
public:
    struct Choices
    {
        bool gapless = true;
        bool crossfade = false;
        double crossfadeSeconds = 6.0; // 1 ... 12
        bool smart = true;
    };

    using SongLookup = std::function<std::optional<Song> (juce::int64 id)>;

    SongTransitions (AudioEngine& engine, const PlayQueue& queue, SongLookup lookup);

    /** The level (linear gain) a song is primed at, told whether it follows
        the playing song on their album in queue order; unity when unset. */
    std::function<float (const Song& song, bool albumInOrder)> levelFor;

    void setChoices (const Choices& newChoices);
    const Choices& choices() const noexcept { return chosen; }

    /** Primes, replaces or drops the following song for the song playing
        now (0: none), given where it stands. */
    void update (juce::int64 playingId, bool playing);

    /** The engine has lined up nothing any more (a new song was loaded). */
    void forget();

    /** The fade, in seconds, that leads from `from` into `to` (0: gapless),
        or nothing when the two are not joined at all. */
    std::optional<double> joinBetween (const Song& from, const Song& to, bool shuffled) const;

    static constexpr double minCrossfadeSeconds = 1.0;
    static constexpr double maxCrossfadeSeconds = 12.0;

private:
    AudioEngine& engine;
    const PlayQueue& queue;
    SongLookup songFor;
    Choices chosen;

    juce::int64 primedId = 0;
    double primedFade = 0.0;
    juce::int64 primedAfter = 0;
    // A song that could not be opened is not tried again at every tick.
    juce::int64 failedId = 0;
};
} // namespace zelvo
