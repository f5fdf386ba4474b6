#pragma once

#include "ui/Route.h"

#include <vector>

namespace zelvo
{
/** How any page or dialog asks for another page, goes back, edits a song's
    tags or switches to the mini player. Implemented by the main component. */
class Navigator
{
public:
    virtual ~Navigator() = default;

    virtual void navigate (const Route& route) = 0;
    virtual void back() = 0;
    virtual void editTags (juce::int64 songId) = 0;
    virtual void toggleMiniPlayer() = 0;

    // Pages and dialogs arrive one by one; what asks for one that is not
    // there yet shows the command disabled instead of offering nothing.
    /** Whether the page can be shown with its content. */
    virtual bool canShow (PageId page) const { juce::ignoreUnused (page); return true; }
    /** Opens the tag editor for several songs at once; by default only a
        single song's. */
    virtual void editTagsOfSongs (const std::vector<juce::int64>& songIds)
    {
        if (songIds.size() == 1)
            editTags (songIds.front());
    }
    /** Whether editTags opens the tag editor. */
    virtual bool canEditTags() const { return false; }
    /** Whether findCover opens the cover picker. */
    virtual bool canFindCover() const { return false; }
    /** Opens the dialog that finds a cover online for the song. */
    virtual void findCover (juce::int64 songId) { juce::ignoreUnused (songId); }
};
} // namespace zelvo
