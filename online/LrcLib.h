#pragma once

#include "core/LivenessFlag.h"
#include "online/Lyrics.h"
#include "online/ServicePool.h"

#include <functional>

namespace zelvo
{
/** Looks lyrics up at LRCLIB, an open lyrics service: first by the song's
    exact artist, title, album and length, then by a search on the cleaned
    title and the main artist, taking the result whose length fits best.
    Lookups run one at a time on the "LRCLIB" thread; answers come back on
    the message thread while this object lives. */
class LrcLib
{
public:
    /** busy: the service could not be reached (no connection, 429 or 5xx
        after all attempts) and no lyrics were found. */
    using Callback = std::function<void (const Lyrics& lyrics, bool busy)>;

    LrcLib();
    ~LrcLib();

    /** Queues one lookup; the callback runs later on the message thread. */
    void fetch (const juce::String& artist, const juce::String& title, const juce::String& album,
                double durationSeconds, Callback callback);

    struct Result
    {
        Lyrics lyrics;
        bool busy = false;
    };

    /** The whole lookup, blocking; for the pool's thread (and tests). */
    static Result lookUp (const juce::String& artist, const juce::String& title, const juce::String& album,
                          double durationSeconds, const std::function<bool()>& shouldStop = {});

    /** The title without bracketed endings such as "(Live)" or "[Remastered]"
        and without a "feat." part. */
    static juce::String cleanTitle (const juce::String& title);
    /** The first of several credited artists. */
    static juce::String mainArtist (const juce::String& artist);

    /** Lookups queued or running. */
    int jobCount() const { return pool.jobCount(); }

private:
    LivenessFlag alive;
    ServicePool pool { "LRCLIB" };

    JUCE_DECLARE_NON_COPYABLE (LrcLib)
};
} // namespace zelvo
