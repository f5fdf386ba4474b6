#pragma once

#include "ui/Route.h"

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
};
} // namespace zelvo
