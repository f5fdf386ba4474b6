#pragma once

#include "cd/DiscToc.h"
#include "cd/MusicBrainzRelease.h"
#include <functional>
#include <optional>

namespace zelvo
{
/** Finds the releases a disc belongs to at MusicBrainz (by disc id, then by
    the table of contents) and fetches a release's front cover from the
    Cover Art Archive. Blocking; runs on a background thread. */
class MusicBrainzLookup
{
public:
    /** What one request (with its service's time-outs and retries) gave. */
    struct Reply
    {
        bool answered = false;
        int status = 0;
        juce::MemoryBlock body;
        bool isOk() const noexcept { return answered && status == 200; }
    };

    /** Makes one request: the path below the service's base address and the
        query parameters in order. */
    using Fetch = std::function<Reply (const juce::String& path, const juce::StringPairArray& query)>;

    /** `musicBrainz` and `coverArt` reach the two services; `pause` waits
        between the two MusicBrainz lookups (and returns early when stopping). */
    MusicBrainzLookup (Fetch musicBrainz, Fetch coverArt, std::function<void (int ms)> pause);

    /** Over the web, at the services' configured addresses, stopping when `shouldStop` says so. */
    static MusicBrainzLookup overTheWeb (std::function<bool()> shouldStop);

    MusicBrainzResult lookUpDisc (const DiscToc& toc) const;
    /** The release's front cover as image bytes, or nothing. */
    std::optional<juce::MemoryBlock> fetchFrontCover (const juce::String& releaseId) const;

    /** MusicBrainz asks clients to keep a second between requests. */
    static constexpr int pauseBetweenLookupsMs = 1100;

private:
    Fetch musicBrainz, coverArt;
    std::function<void (int)> pause;
};
} // namespace zelvo
