#include "playback/LibraryHealthWatch.h"

namespace zelvo
{
LibraryHealthWatch::LibraryHealthWatch (Database& database, std::function<void()> onProblem)
{
    // The watcher is called from inside the failing statement, perhaps on a
    // background connection's thread: it only posts.
    database.whenTroubled ([flag = alive.share(), call = std::move (onProblem)]
    {
        LivenessFlag::post (flag, call);
    });
}

LibraryHealthWatch::~LibraryHealthWatch()
{
    alive.clear();
}
} // namespace zelvo
