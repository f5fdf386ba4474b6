#pragma once

#include "core/LivenessFlag.h"
#include "online/CoverCandidate.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace zelvo
{
class Player;

/** What the "Find a cover" dialog does for one song, apart from showing it:
    asks the cover finder, keeps up to eight candidates and fetches their
    thumbnails, keeps the chosen cover (online or from an image file) and
    forgets the online one on request, and says in a status text what it is
    doing or what went wrong. Lives on the message thread; answers that come
    back after it is gone, or for an earlier search, are dropped. */
class CoverSearchSession
{
public:
    static constexpr int maxCandidates = 8;

    struct Found
    {
        CoverCandidate candidate;
        juce::Image thumbnail; // invalid until it has arrived
    };

    CoverSearchSession (Player& player, juce::int64 songId);
    ~CoverSearchSession();

    /** Asks the cover finder; an answer to an earlier search is dropped from now on. */
    void search();

    const juce::String& subtitle() const noexcept { return subtitleText; }
    const std::vector<Found>& candidates() const noexcept { return found; }
    int selected() const noexcept { return selectedIndex; }
    /** Anything outside the candidates selects none. */
    void select (int index);
    bool isSearching() const noexcept { return searching; }
    bool isBusy() const noexcept { return busy; }
    bool canUseSelected() const noexcept { return selectedIndex >= 0 && ! busy; }
    /** Whether the song has a cover that was found or chosen online. */
    bool hasOnlineCover() const;
    const juce::String& status() const noexcept { return statusText; }
    /** What the picker is doing or what went wrong, for the line under the subtitle. */
    juce::String statusLine() const;

    /** Downloads and keeps the selected candidate (also in the song's file
        when asked); `onDone` follows, or the status says what failed. */
    void useSelected (bool writeIntoFile);
    /** Writes the image file into the song's file; `onDone` follows, or the status says why not. */
    void useImageFile (const juce::File& file);
    /** Forgets the cover found or chosen online for the song. */
    void removeOnlineCover();

    /** The search answered: the candidates and the selection are new. */
    std::function<void()> onCandidatesChanged;
    /** One candidate's thumbnail arrived. */
    std::function<void (int index)> onThumbnailArrived;
    /** The status, the selection, "busy" or the online cover changed. */
    std::function<void()> onStateChanged;
    /** The cover is kept: the picker's work is done. */
    std::function<void()> onDone;

private:
    void searchAnswered (int forSearch, const CoverSearchResult& result);
    void fetchThumbnails();
    void candidateStored (const juce::MemoryBlock& bytes, bool writeIntoFile);
    void setStatus (const juce::String& text);
    void changed();
    void done();

    Player& player;
    const juce::int64 songId;
    juce::String subtitleText;
    std::vector<Found> found;
    int selectedIndex = -1;
    int searchCount = 0;
    bool searching = true;
    bool busy = false;
    juce::String statusText;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (CoverSearchSession)
};
} // namespace zelvo
