#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Decides, for the song being played, when the listening counts as a play
    and whether leaving it counts as a skip. It is fed the engine's position
    at every tick and counts real listening time: movements of two seconds or
    more (seeks, jumps) and backward movements add nothing, and playback
    faster than normal takes proportionally less real time. */
class PlayAccounting
{
public:
    /** Listening needed for a play: half the song, at most four minutes. */
    static double threshold (double durationSeconds);

    /** Starts over for a song of this duration, heard from startPosition. */
    void begin (double durationSeconds, double startPosition);

    /** One tick with the engine's position, whether it is playing and the
        speed. True exactly once: on the tick at which the play counts. */
    bool tick (double position, bool playing, double speed);

    /** True when leaving the song now should be recorded as a skip. */
    bool isSkip() const;

    double listenedSeconds() const noexcept { return listened; }
    bool isCounted() const noexcept { return counted; }
    double duration() const noexcept { return durationSeconds; }

private:
    double durationSeconds = 0.0;
    double listened = 0.0;
    double lastPosition = 0.0;
    bool counted = false;
};
} // namespace zelvo
