#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** Why changes cannot be stored in the library database for now, although
    the file itself is sound: the disk is full, the file cannot be written
    (read-only, made immutable, on a disk mounted read-only) or the disk
    reports errors. Unlike a DatabaseProblem this can pass: it is over as
    soon as a change reaches the file again. */
struct WriteTrouble
{
    enum class Kind
    {
        diskFull,
        readOnly,
        diskError
    };

    Kind kind = Kind::diskFull;
    juce::String detail; // SQLite's words, for the log and the message box

    /** The kind of trouble an SQLite result code shows, if it shows one. */
    static std::optional<Kind> shownBy (int resultCode);

    /** The status line, e.g. "The disk holding the library is full: changes
        are not being saved". */
    juce::String statusLine() const;

    /** What the user can do about it, in a sentence or two. */
    juce::String remedy() const;
};
} // namespace zelvo
