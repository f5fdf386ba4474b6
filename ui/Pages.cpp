#include "ui/Pages.h"

#include "ui/EqualiserPage.h"
#include "ui/LyricsPage.h"
#include "ui/QueuePage.h"
#include "ui/TitlePage.h"

namespace zelvo
{
std::unique_ptr<Page> createPage (PageId page, Player& player, Navigator& navigator)
{
    if (page == PageId::queue)
        return std::make_unique<QueuePage> (player, navigator);
    if (page == PageId::lyrics)
        return std::make_unique<LyricsPage> (player, navigator);
    if (page == PageId::equaliser)
        return std::make_unique<EqualiserPage> (player, navigator);

    // Every other page shows its heading until its own content is built;
    // each one that gets its content is made here by its own class.
    return std::make_unique<TitlePage> (page);
}
} // namespace zelvo
