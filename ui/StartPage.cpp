/*
 * Turns a start-page name, taken from the ZELVO_START_PAGE environment variable or given directly,
 * into a StartPage request. fromName tries the ten list-page names in its table first, then five
 * names for views that are not plain pages, and otherwise returns the default request of kind
 * none.
 */
#include "ui/StartPage.h"

#include <cstdlib>

namespace zelvo
{
StartPage StartPage::fromName (const juce::String& name)
{
    struct Named
    {
        const char* name;
        PageId page;
    };

    // Matching is exact and case-sensitive, so "CD" or "songs " with a trailing space falls
    // through to the default request.
    static constexpr Named pages[] = {
        { "search", PageId::search },       { "songs", PageId::songs },   { "playlists", PageId::playlists },
        { "artists", PageId::artists },     { "albums", PageId::albums }, { "queue", PageId::queue },
        { "lyrics", PageId::lyrics },       { "equaliser", PageId::equaliser },
        { "settings", PageId::settings },   { "cd", PageId::importCd },
    };

    for (const auto& named : pages)
        if (name == named.name)
            return { Kind::page, named.page };

    if (name == "info")
        return { Kind::songInfo, PageId::songInfo };
    if (name == "album")
        return { Kind::album, PageId::album };
    if (name == "cover")
        return { Kind::coverPicker, PageId::home };
    if (name == "mini")
        return { Kind::miniPlayer, PageId::home };
    if (name == "tags")
        return { Kind::tagEditor, PageId::home };

    return {};
}

StartPage StartPage::fromEnvironment()
{
    const char* value = std::getenv ("ZELVO_START_PAGE");
    // An unset variable gives kind none, and a set but unknown value also ends as none through
    // fromName.
    return value == nullptr ? StartPage() : fromName (juce::String::fromUTF8 (value));
}
} // namespace zelvo
