#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <vector>

namespace zelvo
{
class Database;

/** The plays waiting to be sent to Last.fm, oldest first, in the
    scrobble_queue table, on a connection of its own. The player adds from
    the message thread and the sender reads and deletes from its own
    thread; one lock orders every statement. */
class ScrobbleQueue
{
public:
    struct Entry
    {
        juce::int64 id = 0;
        juce::String artist, track, album, albumArtist;
        juce::int64 duration = 0;  // whole seconds
        juce::int64 timestamp = 0; // Unix seconds when the play began
    };

    explicit ScrobbleQueue (const juce::File& databaseFile);
    ~ScrobbleQueue();

    bool add (const Entry& entry);
    /** Up to `limit` entries, oldest first. */
    std::vector<Entry> oldest (int limit);
    bool remove (juce::int64 id);
    bool clear();
    int size();

private:
    std::mutex lock;
    std::unique_ptr<Database> db;

    JUCE_DECLARE_NON_COPYABLE (ScrobbleQueue)
};
} // namespace zelvo
