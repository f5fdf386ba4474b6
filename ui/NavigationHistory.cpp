/*
 * Keeps visited routes newest last: visit appends unless the route repeats the newest and trims
 * the oldest past capacity; takeBack drops the current route, then pops and returns the one
 * before.
 */
#include "ui/NavigationHistory.h"

namespace zelvo
{
void NavigationHistory::visit (const Route& route)
{
    if (routes.empty() || routes.back() != route)
        routes.push_back (route);

    if (routes.size() > capacity)
        routes.erase (routes.begin(), routes.end() - (std::ptrdiff_t) capacity);
}

std::optional<Route> NavigationHistory::takeBack()
{
    if (routes.size() < 2)
        return std::nullopt;

    routes.pop_back();
    auto previous = routes.back();
    routes.pop_back();
    return previous;
}
} // namespace zelvo
