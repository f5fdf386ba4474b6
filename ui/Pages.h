#pragma once

#include "ui/Page.h"

#include <memory>

namespace zelvo
{
class Navigator;
class Player;

/** Makes the page for the id, for the player and the navigator. */
std::unique_ptr<Page> createPage (PageId page, Player& player, Navigator& navigator);
} // namespace zelvo
