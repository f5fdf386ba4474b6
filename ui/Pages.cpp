#include "ui/Pages.h"

#include "ui/PlaylistPage.h"
#include "ui/PlaylistsPage.h"
#include "ui/SearchPage.h"
#include "ui/SongInfoPage.h"
#include "ui/TitlePage.h"

namespace zelvo
{
std::unique_ptr<Page> createPage (PageId page, Player& player, Navigator& navigator)
{
    switch (page)
    {
        case PageId::search: return std::make_unique<SearchPage> (player, navigator);
        case PageId::playlists: return std::make_unique<PlaylistsPage> (player, navigator);
        case PageId::playlist: return std::make_unique<PlaylistPage> (player, navigator);
        case PageId::songInfo: return std::make_unique<SongInfoPage> (player, navigator);
        case PageId::home:
        case PageId::songs:
        case PageId::artists:
        case PageId::albums:
        case PageId::queue:
        case PageId::lyrics:
        case PageId::equaliser:
        case PageId::settings:
        case PageId::artist:
        case PageId::album:
        case PageId::importCd:
            break;
    }

    // Every page shows its heading until its own content is built; each one
    // that gets its content is made here by its own class.
    return std::make_unique<TitlePage> (page);
}
} // namespace zelvo
