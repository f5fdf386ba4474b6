#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Why the library database cannot be used, or can no longer be written:
    what kind of trouble it is, in the user's words, and SQLite's own words
    for the log. */
struct DatabaseProblem
{
    enum class Kind
    {
        unreadable,    // the file cannot be opened or read at all
        notADatabase,  // the file is there but holds something else
        damaged,       // SQLite found the file's content broken
        newerVersion,  // a newer program has changed the schema
        upgradeFailed  // bringing the schema up to date did not work
    };

    Kind kind = Kind::unreadable;
    juce::String detail;

    /** Damage can only be mended by starting afresh or going back to a backup;
        the other kinds are left for the user (or the next start) to settle. */
    bool isDamage() const noexcept { return kind == Kind::notADatabase || kind == Kind::damaged; }

    /** A few words naming the trouble, e.g. "The library is damaged". */
    juce::String headline() const;

    /** The status line: the headline and what it means for the user's changes. */
    juce::String statusLine() const;
};
} // namespace zelvo
