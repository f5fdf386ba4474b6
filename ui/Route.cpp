/*
 * Maps each page to the navigation item it highlights and to its heading. The detail pages for an
 * artist, album, playlist or song map to the list they belong to; every other page maps to itself.
 */
#include "ui/Route.h"

namespace zelvo
{
PageId navigationItemFor (PageId page)
{
    if (page == PageId::artist)
        return PageId::artists;
    if (page == PageId::album)
        return PageId::albums;
    if (page == PageId::playlist)
        return PageId::playlists;
    if (page == PageId::songInfo)
        return PageId::songs;
    return page;
}

juce::String pageTitle (PageId page)
{
    // Every PageId has a case; a value outside the enum, such as 15 cast from saved state, falls
    // through to an empty title.
    switch (page)
    {
        case PageId::home: return "Home";
        case PageId::search: return "Search";
        case PageId::songs: return "Songs";
        case PageId::playlists: return "Playlists";
        case PageId::artists: return "Artists";
        case PageId::albums: return "Albums";
        case PageId::queue: return "Queue";
        case PageId::lyrics: return "Lyrics";
        case PageId::equaliser: return "Equaliser";
        case PageId::settings: return "Settings";
        case PageId::artist: return "Artist";
        case PageId::album: return "Album";
        case PageId::playlist: return "Playlist";
        case PageId::songInfo: return "Song information";
        case PageId::importCd: return "Import CD";
    }
    return {};
}
} // namespace zelvo
