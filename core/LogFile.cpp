/*
 * Appends lines to a descriptor opened with O_APPEND and mode 0600. It counts the bytes itself, so
 * a line that would push the file past maxBytes first rotates it into numbered older files.
 */
#include "core/LogFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvo
{
LogFile::LogFile (const juce::File& logFile) : file (logFile)
{
    open();
}

LogFile::~LogFile()
{
    close();
}

juce::File LogFile::oldFile (const juce::File& logFile, int generation)
{
    return logFile.getSiblingFile (logFile.getFileName() + "." + juce::String (generation));
}

void LogFile::open()
{
    fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        error = juce::String::fromUTF8 (std::strerror (errno));
        return;
    }

    error.clear();
    struct stat info {};
    // Starts from the file's existing size, so a reopened log keeps counting toward the limit. If
    // fstat fails, counting starts from zero.
    size = ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : 0;
}

void LogFile::close()
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

void LogFile::rotate()
{
    close();

    // Shifts from the oldest down: with keptOldFiles at 2, name.1 replaces name.2, then the live
    // file becomes name.1. Failed renames are ignored.
    for (int generation = keptOldFiles; generation > 1; --generation)
        ::rename (oldFile (file, generation - 1).getFullPathName().toRawUTF8(),
                  oldFile (file, generation).getFullPathName().toRawUTF8());
    ::rename (file.getFullPathName().toRawUTF8(), oldFile (file, 1).getFullPathName().toRawUTF8());

    open();
}

void LogFile::append (const std::string& line)
{
    if (fd < 0)
        return;

    // The size > 0 test means an empty file never rotates, so one line longer than maxBytes is
    // still written whole into a fresh file.
    if (size > 0 && size + (juce::int64) line.size() > maxBytes)
    {
        rotate();
        if (fd < 0)
            return;
    }

    const char* data = line.data();
    size_t left = line.size();
    // Loops because write may take only part of the bytes, and retries calls interrupted by a
    // signal.
    while (left > 0)
    {
        const auto written = ::write (fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // a full disk must not stop the program; stderr still has the line
        data += written;
        left -= (size_t) written;
        size += written;
    }
}
} // namespace zelvo
