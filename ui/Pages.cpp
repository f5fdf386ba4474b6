#include "ui/Pages.h"

#include "ui/SettingsPage.h"
#include "ui/TitlePage.h"

namespace zelvo
{
std::unique_ptr<Page> createPage (PageId page, Player& player, Navigator& navigator)
{
    if (page == PageId::settings)
        return std::make_unique<SettingsPage> (player, navigator);

    // Every page shows its heading until its own content is built; each one
    // that gets its content is made here by its own class.
    return std::make_unique<TitlePage> (page);
}
} // namespace zelvo
