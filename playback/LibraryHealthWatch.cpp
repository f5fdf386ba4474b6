#include "playback/LibraryHealthWatch.h"

namespace zelvo
{
LibraryHealthWatch::LibraryHealthWatch (Database& db, std::function<void (const DatabaseProblem&)> whenFound,
                                        WritesChanged whenWritesChange)
    : database (db), onFound (std::move (whenFound)), onWritesChanged (std::move (whenWritesChange))
{
    // The watchers are called from inside the failing statement, perhaps on
    // a background connection's thread: they only post.
    database.whenTroubled ([this, flag = alive.share()]
    {
        LivenessFlag::post (flag, [this] { check(); });
    });
    database.whenWritesChange ([this, flag = alive.share()]
    {
        LivenessFlag::post (flag, [this] { checkWrites(); });
    });
}

LibraryHealthWatch::~LibraryHealthWatch()
{
    alive.clear();
}

void LibraryHealthWatch::check()
{
    checkWrites();
    if (found.has_value())
        return;

    found = database.problem();
    if (found.has_value() && onFound != nullptr)
        onFound (*found);
}

void LibraryHealthWatch::checkWrites()
{
    // Several changes may have come and gone before this runs: only the
    // state now is told, and only when it differs from what was told.
    const auto now = database.writeTrouble();
    const auto kindOf = [] (const std::optional<WriteTrouble>& t) { return t ? (int) t->kind : -1; };
    if (kindOf (now) == kindOf (failingWrites))
        return;

    failingWrites = now;
    if (onWritesChanged != nullptr)
        onWritesChanged (failingWrites);
}
} // namespace zelvo
