#pragma once

#include "ui/Route.h"

namespace zelvo
{
/** What ZELVO_START_PAGE asks the main window to show first. */
struct StartPage
{
    enum class Kind
    {
        none,        // not set, or a name nobody knows
        page,        // one of the ten list pages, in `page`
        songInfo,    // "info": the library's first song
        album,       // "album": the first album with a cover and more than one song
        coverPicker, // "cover": covers for the first song without one
        miniPlayer,  // "mini"
        tagEditor,   // "tags": the library's first song
    };

    Kind kind = Kind::none;
    PageId page = PageId::home;

    /** The request behind a start-page name; names are matched exactly. */
    static StartPage fromName (const juce::String& name);

    /** The request in ZELVO_START_PAGE (none when it is not set). */
    static StartPage fromEnvironment();
};
} // namespace zelvo
