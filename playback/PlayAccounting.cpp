/*
 * Keeps count of real listening time for one song and reports the single tick at which it reaches
 * the play threshold; begin() resets it per song and tick() follows with each engine position.
 */
#include "playback/PlayAccounting.h"

namespace zelvo
{
namespace
{
constexpr double maxThresholdSeconds = 240.0;
constexpr double largestListeningStep = 2.0;
constexpr double slowestSpeed = 0.25;
} // namespace

double PlayAccounting::threshold (double durationSeconds)
{
    // Example: a 600 s song needs 240 s of listening, a 180 s song 90 s; a duration of 0 or less
    // gives no threshold, so the song is never counted.
    return juce::jmin (maxThresholdSeconds, durationSeconds / 2.0);
}

void PlayAccounting::begin (double newDuration, double startPosition)
{
    durationSeconds = newDuration;
    listened = 0.0;
    lastPosition = startPosition;
    counted = false;
}

bool PlayAccounting::tick (double position, bool playing, double speed)
{
    const double step = position - lastPosition;
    if (playing && step > 0.0 && step < largestListeningStep)
        listened += step / juce::jmax (speed, slowestSpeed);
    lastPosition = position;

    if (counted || durationSeconds <= 0.0 || listened < threshold (durationSeconds))
        return false;

    counted = true;
    return true;
}

bool PlayAccounting::isSkip() const
{
    return ! counted && durationSeconds > 0.0 && listened < threshold (durationSeconds);
}
} // namespace zelvo
