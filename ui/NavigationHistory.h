#pragma once

#include "ui/Route.h"

#include <optional>
#include <vector>

namespace zelvo
{
/** The pages visited, newest last, for going back. Holds at most 50 and
    never the same request twice in a row. */
class NavigationHistory
{
public:
    static constexpr size_t capacity = 50;

    /** Records a visit: appended unless it repeats the newest entry; the
        oldest entry goes when the history is full. */
    void visit (const Route& route);

    /** The request to show when going back, taken off the history together
        with the one being left (visiting it adds it again). Nothing, and no
        change, while fewer than two entries exist. */
    std::optional<Route> takeBack();

    const std::vector<Route>& entries() const noexcept { return routes; }

private:
    std::vector<Route> routes;
};
} // namespace zelvo
