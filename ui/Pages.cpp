/*
 * Builds a fresh page for a page id and hands it the shared player and navigator; the caller owns
 * what comes back. Nothing is cached here, so every call makes a new object.
 */
#include "ui/Pages.h"

#include "ui/AlbumPage.h"
#include "ui/AlbumsPage.h"
#include "ui/ArtistPage.h"
#include "ui/ArtistsPage.h"
#include "ui/EqualiserPage.h"
#include "ui/HomePage.h"
#include "ui/ImportCdPage.h"
#include "ui/LyricsPage.h"
#include "ui/PlaylistPage.h"
#include "ui/PlaylistsPage.h"
#include "ui/QueuePage.h"
#include "ui/SearchPage.h"
#include "ui/SettingsPage.h"
#include "ui/SongInfoPage.h"
#include "ui/SongsPage.h"
#include "ui/TitlePage.h"

namespace zelvo
{
// Never returns null: each listed id gets its own page type, and any other value still gets a
// heading-only page.
std::unique_ptr<Page> createPage (PageId page, Player& player, Navigator& navigator)
{
    // The switch has no default, so a PageId value not listed here leaves the switch and reaches
    // the fallback below.
    switch (page)
    {
        case PageId::home: return std::make_unique<HomePage> (player, navigator);
        case PageId::search: return std::make_unique<SearchPage> (player, navigator);
        case PageId::songs: return std::make_unique<SongsPage> (player, navigator);
        case PageId::playlists: return std::make_unique<PlaylistsPage> (player, navigator);
        case PageId::artists: return std::make_unique<ArtistsPage> (player, navigator);
        case PageId::albums: return std::make_unique<AlbumsPage> (player, navigator);
        case PageId::queue: return std::make_unique<QueuePage> (player, navigator);
        case PageId::lyrics: return std::make_unique<LyricsPage> (player, navigator);
        case PageId::equaliser: return std::make_unique<EqualiserPage> (player, navigator);
        case PageId::settings: return std::make_unique<SettingsPage> (player, navigator);
        case PageId::artist: return std::make_unique<ArtistPage> (player, navigator);
        case PageId::album: return std::make_unique<AlbumPage> (player, navigator);
        case PageId::playlist: return std::make_unique<PlaylistPage> (player, navigator);
        case PageId::songInfo: return std::make_unique<SongInfoPage> (player, navigator);
        // The page is made whether or not a disc drive exists; this factory does no drive check.
        case PageId::importCd: return std::make_unique<ImportCdPage> (player, navigator);
    }

    // A page number outside the known ones shows no more than a heading.
    return std::make_unique<TitlePage> (page);
}
} // namespace zelvo
