#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
class Database;

/** The cover finder's SQL: which song to look up next, and what came of a
    lookup, per song, in the online_covers table. One per connection and thread. */
class OnlineCoversTable
{
public:
    explicit OnlineCoversTable (Database& database) : db (database) {}

    struct SongToLookUp
    {
        juce::int64 id = 0;
        juce::String artist, title, path;
        double duration = 0.0;
    };

    /** The first song after `afterId` without any cover and with an artist,
        never looked up, or looked up without result before `retryBeforeMs`. */
    std::optional<SongToLookUp> nextToLookUp (juce::int64 afterId, juce::int64 retryBeforeMs);

    /** A cover stored for the song: status "found" or "chosen". */
    bool storeCover (juce::int64 songId, const juce::String& status, const juce::String& source,
                     const juce::String& url, juce::int64 checkedAtMs);
    /** Looked up without a sure match. */
    bool storeNone (juce::int64 songId, juce::int64 checkedAtMs);
    /** The user removed the song's cover: it is not looked up again. */
    bool storeRemoved (juce::int64 songId, juce::int64 checkedAtMs);

    /** The row's status, or empty without one. */
    juce::String status (juce::int64 songId);

private:
    Database& db;
};
} // namespace zelvo
