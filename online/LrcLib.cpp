/*
 * Fetches lyrics from LRCLIB on a background ServicePool. fetch queues a job that runs the
 * blocking lookUp and posts its Result back through a LivenessFlag, so the callback is skipped
 * once this object is gone. lookUp tries the exact /api/get endpoint first, then falls back to
 * /api/search with a cleaned title and the main artist. It scores the candidates by whether they
 * have synced lyrics and how close their duration is. busy reports that the service could not be
 * reached and nothing was found.
 */
#include "online/LrcLib.h"

#include "online/JsonReply.h"
#include "online/ServiceRequest.h"
#include "online/TitleText.h"

#include <cmath>

namespace zelvo
{
namespace
{
// Search results further than this from the song's length are another edit.
constexpr double sameEditSeconds = 15.0;

// Synced lyrics win over plain ones; a record with neither gives empty Lyrics.
Lyrics readRecord (const juce::var& record)
{
    if (const auto synced = jsonReply::text (record, "syncedLyrics"); synced.isNotEmpty())
        return Lyrics::parse (synced, Lyrics::fromLrcLib);
    if (const auto plain = jsonReply::text (record, "plainLyrics"); plain.isNotEmpty())
        return Lyrics::parse (plain, Lyrics::fromLrcLib);
    return {};
}

ServiceRequest lrcLibRequest (const std::function<bool()>& shouldStop)
{
    return ServiceRequest (WebService::lrcLib, RetryPolicy::lrcLib()).stoppingWhen (shouldStop);
}
} // namespace

LrcLib::LrcLib() = default;

LrcLib::~LrcLib()
{
    // Cleared before the pool stops, so a job that finishes during shutdown finds the flag dead
    // and its posted callback does not run.
    alive.clear();
    pool.stop();
}

void LrcLib::fetch (const juce::String& artist, const juce::String& title, const juce::String& album,
                    double durationSeconds, Callback callback)
{
    // Every argument is captured by value because the job runs later on another thread; the flag
    // is a shared copy so it can outlive this object.
    pool.add ([flag = alive.share(), artist, title, album, durationSeconds, callback = std::move (callback)] (const auto& shouldStop)
              {
                  auto result = lookUp (artist, title, album, durationSeconds, shouldStop);
                  // A stopped job posts nothing, so no callback runs for an interrupted lookup.
                  if (shouldStop())
                      return;
                  LivenessFlag::post (flag, [callback, result] { callback (result.lyrics, result.busy); });
              });
}

juce::String LrcLib::cleanTitle (const juce::String& title)
{
    auto cleaned = title;
    // Strips bracketed endings until none is left, so "Song (Live) [Remastered]" loses both.
    while (titleText::takeBracketedEnding (cleaned).has_value())
        continue;
    return titleText::cutBeforeEach (cleaned, { " feat.", " ft.", " featuring " }).trim();
}

juce::String LrcLib::mainArtist (const juce::String& artist)
{
    // Cuts at the first of these separators; e.g. "A & B" gives "A".
    return titleText::cutBeforeEach (artist, { ",", " & ", " x ", " feat.", " ft.", ";" }).trim();
}

LrcLib::Result LrcLib::lookUp (const juce::String& artist, const juce::String& title, const juce::String& album,
                               double durationSeconds, const std::function<bool()>& shouldStop)
{
    Result result;

    // The duration is rounded to whole seconds and negatives become 0; e.g. 213.6 s is sent as
    // 214.
    auto exact = webService::address (WebService::lrcLib, "/api/get")
                     .withParameter ("artist_name", artist)
                     .withParameter ("track_name", title)
                     .withParameter ("duration", juce::String ((juce::int64) std::llround (juce::jmax (0.0, durationSeconds))));
    if (album.isNotEmpty())
        exact = exact.withParameter ("album_name", album);

    const auto first = lrcLibRequest (shouldStop).get (exact);
    if (first.succeeded)
        result.lyrics = readRecord (jsonReply::parse (first.reply.body));
    // The first request's unreachable state is kept only if the lookup ends here without lyrics.
    result.busy = first.unreachable;
    // Found lyrics, or a stop request, end the lookup before the search is tried.
    if (! result.lyrics.isEmpty() || (shouldStop != nullptr && shouldStop()))
    {
        // busy is set only when the service was unreachable and nothing was found.
        result.busy = result.busy && result.lyrics.isEmpty();
        return result;
    }

    const auto search = webService::address (WebService::lrcLib, "/api/search")
                            .withParameter ("track_name", cleanTitle (title))
                            .withParameter ("artist_name", mainArtist (artist));
    const auto second = lrcLibRequest (shouldStop).get (search);
    // From here, busy reflects only the search request.
    result.busy = second.unreachable;
    if (! second.succeeded)
        return result;

    const auto records = jsonReply::parse (second.reply.body);
    const auto* list = records.getArray();
    if (list == nullptr)
        return result;

    const juce::var* best = nullptr;
    double bestScore = 0.0, bestDistance = 0.0;
    for (const auto& record : *list)
    {
        // Non-objects and records flagged instrumental are skipped.
        if (! record.isObject() || jsonReply::flag (record, "instrumental"))
            continue;

        const auto distance = std::abs (jsonReply::number (record, "duration") - durationSeconds);
        // The score is 2 for synced lyrics or 1 for plain, plus 10 within 15 s of the song's
        // length, minus distance/60 capped at 1. E.g. synced at 3 s off scores 2+10-0.05=11.95;
        // plain at 1 s off scores about 10.98; synced at 20 s off scores about 1.67.
        const auto score = (jsonReply::text (record, "syncedLyrics").isNotEmpty() ? 2.0 : 1.0)
                           + (distance < sameEditSeconds ? 10.0 : 0.0) - juce::jmin (distance / 60.0, 1.0);
        // The strict comparison keeps the first of several records with equal scores.
        if (best == nullptr || score > bestScore)
        {
            best = &record;
            bestScore = score;
            bestDistance = distance;
        }
    }

    if (best == nullptr)
        return result;

    result.lyrics = readRecord (*best);
    if (bestDistance >= sameEditSeconds && result.lyrics.synced)
    {
        // Timed for another edit of the song: the words fit, the times do not.
        result.lyrics.synced = false;
        result.lyrics.source = Lyrics::fromLrcLibOtherEdit;
    }
    // busy is cleared whenever lyrics were found.
    if (! result.lyrics.isEmpty())
        result.busy = false;
    return result;
}
} // namespace zelvo
