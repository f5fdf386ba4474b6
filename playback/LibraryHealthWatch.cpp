#include "playback/LibraryHealthWatch.h"

namespace zelvo
{
LibraryHealthWatch::LibraryHealthWatch (Database& db, std::function<void (const DatabaseProblem&)> whenFound)
    : database (db), onFound (std::move (whenFound))
{
    // The watcher is called from inside the failing statement, perhaps on a
    // background connection's thread: it only posts.
    database.whenTroubled ([this, flag = alive.share()]
    {
        LivenessFlag::post (flag, [this] { check(); });
    });
}

LibraryHealthWatch::~LibraryHealthWatch()
{
    alive.clear();
}

void LibraryHealthWatch::check()
{
    if (found.has_value())
        return;

    found = database.problem();
    if (found.has_value() && onFound != nullptr)
        onFound (*found);
}
} // namespace zelvo
