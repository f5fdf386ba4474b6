#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
class Database;

/** The SQL of the lyrics table: lyrics found online, kept per song as text
    with the label of where they came from. Lyrics from the song's own files
    are never stored here. One per connection and thread. */
class LyricsTable
{
public:
    explicit LyricsTable (Database& database) : db (database) {}

    struct Stored
    {
        juce::String source;
        juce::String text;
    };

    std::optional<Stored> find (juce::int64 songId);

    /** Replaces the song's row; true when it was written. */
    bool store (juce::int64 songId, const juce::String& source, bool synced, const juce::String& text, juce::int64 fetchedAtMs);

private:
    Database& db;
};
} // namespace zelvo
