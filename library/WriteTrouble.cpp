/*
 * Maps SQLite result codes to kinds of write trouble, and gives each kind a status line and a
 * remedy for the user.
 */
#include "library/WriteTrouble.h"

#include <sqlite3.h>

namespace zelvo
{
std::optional<WriteTrouble::Kind> WriteTrouble::shownBy (int resultCode)
{
    // Masking to the low byte turns an extended code into its primary one, so SQLITE_IOERR_WRITE
    // becomes SQLITE_IOERR and every I/O variant counts as a disk error.
    switch (resultCode & 0xff)
    {
        case SQLITE_FULL:     return Kind::diskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return Kind::readOnly;
        case SQLITE_IOERR:    return Kind::diskError;
        default:              return std::nullopt;
    }
}

juce::String WriteTrouble::statusLine() const
{
    switch (kind)
    {
        case Kind::readOnly:  return "The library file can't be written to: changes are not being saved";
        case Kind::diskError: return "The disk holding the library reports errors: changes are not being saved";
        case Kind::diskFull:  break;
    }
    // The diskFull case breaks out to this shared return, so the function still yields a text for
    // a value outside the enum.
    return "The disk holding the library is full: changes are not being saved";
}

juce::String WriteTrouble::remedy() const
{
    switch (kind)
    {
        case Kind::readOnly:
            return "Make the library file and its folder writable again: they may be read-only, locked against "
                   "changes, or on a disk that is mounted read-only.";
        case Kind::diskError:
            return "Check the disk that holds the data folder: it may be failing or no longer connected.";
        case Kind::diskFull:
            break;
    }
    return "Free some space on the disk that holds the data folder.";
}
} // namespace zelvo
