/*
 * Pure functions over parsed LRCLIB JSON, with no network involved. readRecord takes a record's
 * synced lyrics in preference to its plain ones. chooseFromSearch scores each record of a search
 * reply array against the song's length in seconds and returns the best record's lyrics.
 */
#include "online/LrcLibReplies.h"

#include "online/JsonReply.h"

#include <cmath>

namespace zelvo::lrcLibReplies
{
namespace
{
// Search results further than this from the song's length are another edit.
constexpr double sameEditSeconds = 15.0;
} // namespace

Lyrics readRecord (const juce::var& record)
{
    if (const auto synced = jsonReply::text (record, "syncedLyrics"); synced.isNotEmpty())
        return Lyrics::parse (synced, Lyrics::fromLrcLib);
    if (const auto plain = jsonReply::text (record, "plainLyrics"); plain.isNotEmpty())
        return Lyrics::parse (plain, Lyrics::fromLrcLib);
    return {};
}

Lyrics chooseFromSearch (const juce::var& reply, double durationSeconds)
{
    // Anything other than a JSON array yields empty lyrics.
    const auto* list = reply.getArray();
    if (list == nullptr)
        return {};

    const juce::var* best = nullptr;
    double bestScore = 0.0, bestDistance = 0.0;
    for (const auto& record : *list)
    {
        // Arrays are excluded along with non-objects, and so are records flagged instrumental.
        if (! record.isObject() || record.isArray() || jsonReply::flag (record, "instrumental"))
            continue;

        const auto distance = std::abs (jsonReply::number (record, "duration") - durationSeconds);
        // E.g. for a 200 s song, a synced record 5 s off scores 2+10-0.083≈11.92, while a plain
        // record 0 s off scores 11, so the synced one wins; at 16 s off, the synced record drops
        // to about 1.73.
        const auto score = (jsonReply::text (record, "syncedLyrics").isNotEmpty() ? 2.0 : 1.0)
                           + (distance < sameEditSeconds ? 10.0 : 0.0) - juce::jmin (distance / 60.0, 1.0);
        // On equal scores, the earlier record stays the best.
        if (best == nullptr || score > bestScore)
        {
            best = &record;
            bestScore = score;
            bestDistance = distance;
        }
    }

    if (best == nullptr)
        return {};

    auto lyrics = readRecord (*best);
    // The line times remain in lines, but synced becomes false, so lineAt gives -1 and the times
    // are not used for following along.
    if (bestDistance >= sameEditSeconds && lyrics.synced)
    {
        // Timed for another edit of the song: the words fit, the times do not.
        lyrics.synced = false;
        lyrics.source = Lyrics::fromLrcLibOtherEdit;
    }
    return lyrics;
}
} // namespace zelvo::lrcLibReplies
