#include "playback/SongTransitions.h"

#include "playback/AlbumOrder.h"
#include "playback/AudioEngine.h"
#include "playback/PlayQueue.h"

#include <cmath>

namespace zelvo
{
namespace
{
// Time enough to open the next song and fill its read-ahead, however slow
// the disk, while the queue is still likely to be edited no more.
constexpr double primeLeadSeconds = 10.0;
} // namespace

SongTransitions::SongTransitions (AudioEngine& e, const PlayQueue& q, SongLookup lookup)
    : engine (e), queue (q), songFor (std::move (lookup))
{
}

void SongTransitions::setChoices (const Choices& newChoices)
{
    chosen = newChoices;
    chosen.crossfadeSeconds = juce::jlimit (minCrossfadeSeconds, maxCrossfadeSeconds,
                                            std::isfinite (chosen.crossfadeSeconds) ? chosen.crossfadeSeconds : 6.0);
}

std::optional<double> SongTransitions::joinBetween (const Song& from, const Song& to, bool shuffled) const
{
    // With a crossfade chosen, smart transitions still join an album's
    // tracks in order, whatever the gapless switch says.
    if (chosen.crossfade)
        return chosen.smart && ! shuffled && AlbumOrder::followsOnTheAlbum (from, to) ? 0.0 : chosen.crossfadeSeconds;
    if (chosen.gapless)
        return 0.0;
    return std::nullopt;
}

void SongTransitions::forget()
{
    primedId = primedAfter = 0;
    primedFade = 0.0;
    failedId = 0;
}

void SongTransitions::update (juce::int64 playingId, bool playing)
{
    // The song the caller names has already given way to the primed one:
    // priming now would line up that same song again after itself. The
    // caller forgets this once it hears of the join, and asks again.
    if (engine.hasUnreportedJoin())
        return;

    const auto upcoming = playingId != 0 ? queue.upcoming() : std::nullopt;
    const auto from = upcoming ? songFor (playingId) : std::nullopt;
    const auto to = from ? songFor (*upcoming) : std::nullopt;
    const auto fade = to ? joinBetween (*from, *to, queue.isShuffled()) : std::nullopt;

    // What is primed no longer follows: the queue, shuffle, repeat or the
    // choices changed.
    const bool stillRight = fade && primedAfter == playingId && primedId == *upcoming && primedFade == *fade;
    if (primedId != 0 && (! stillRight || ! engine.hasPrimedNext()))
    {
        engine.dropNext();
        primedId = primedAfter = 0;
    }

    if (! fade || ! playing || primedId != 0 || *upcoming == failedId)
        return;

    const double left = (engine.length() - engine.position()) / juce::jmax (0.25, engine.speedProcessor().speed());
    if (left > primeLeadSeconds + *fade)
        return;

    const float level = levelFor ? levelFor (*to, ! queue.isShuffled() && AlbumOrder::followsOnTheAlbum (*from, *to)) : 1.0f;
    if (! engine.primeNext (juce::File (to->path), *fade, *upcoming, level))
    {
        // Left to the end of the song, where it is skipped as any song that
        // cannot be played.
        failedId = *upcoming;
        return;
    }
    primedId = *upcoming;
    primedAfter = playingId;
    primedFade = *fade;
}
} // namespace zelvo
