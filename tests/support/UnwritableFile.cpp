/*
 * Makes a file unwritable for the object's lifetime: read-only permissions for an ordinary user,
 * the immutable attribute for root, each undone by the destructor.
 */
#include "support/UnwritableFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelvo::test
{
UnwritableFile::UnwritableFile (const juce::File& f) : file (f)
{
    if (::geteuid() != 0)
    {
        done = file.setReadOnly (true);
        return;
    }
    immutable = setImmutable (true);
    done = immutable;
}

UnwritableFile::~UnwritableFile()
{
    // Undoes only what the constructor achieved.
    if (immutable)
        setImmutable (false);
    else if (done)
        file.setReadOnly (false);
}

bool UnwritableFile::setImmutable (bool on) const
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok)
    {
        // The flags are read first so that only the immutable bit changes and the other attributes
        // are kept.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close (fd);
    return ok;
}
} // namespace zelvo::test
