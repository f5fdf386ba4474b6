#include "ui/Pages.h"

#include "ui/TitlePage.h"

namespace zelvo
{
std::unique_ptr<Page> createPage (PageId page, Player&, Navigator&)
{
    // Every page shows its heading until its own content is built; each one
    // that gets its content is made here by its own class.
    return std::make_unique<TitlePage> (page);
}
} // namespace zelvo
