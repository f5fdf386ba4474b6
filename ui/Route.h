#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The pages of the main window. The numbers are stable: they name pages in
    saved state and in tests. */
enum class PageId : int
{
    home = 0,
    search = 1,
    songs = 2,
    playlists = 3,
    artists = 4,
    albums = 5,
    queue = 6,
    lyrics = 7,
    equaliser = 8,
    settings = 9,
    artist = 10,
    album = 11,
    playlist = 12,
    songInfo = 13,
    importCd = 14,
};

constexpr int pageCount = 15;

/** What a page is asked to show. */
struct Route
{
    Route() = default;
    Route (PageId target, const juce::String& nameOrText = {}, const juce::String& albumArtist = {}, juce::int64 songOrPlaylistId = 0)
        : page (target), name (nameOrText), artist (albumArtist), id (songOrPlaylistId)
    {
    }

    PageId page = PageId::home;
    juce::String name;   // artist name, album title or search text
    juce::String artist; // album artist of an album page
    juce::int64 id = 0;  // playlist id or song id

    bool operator== (const Route& other) const
    {
        return page == other.page && name == other.name && artist == other.artist && id == other.id;
    }
    bool operator!= (const Route& other) const { return ! (*this == other); }
};

/** The navigation item a page belongs to: pages of one artist, album,
    playlist or song highlight the list they were reached from. */
PageId navigationItemFor (PageId page);

/** The heading of a page, as the navigation bar and the page itself show it. */
juce::String pageTitle (PageId page);
} // namespace zelvo
