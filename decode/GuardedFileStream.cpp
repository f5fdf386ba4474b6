#include "decode/GuardedFileStream.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace zelvo
{
namespace
{
constexpr int bufferSize = 1 << 16;

juce::FileInputStream* openFile (const juce::File& file, bool& opened)
{
    auto* stream = new juce::FileInputStream (file);
    opened = stream->openedOk();
    return stream;
}
} // namespace

GuardedFileStream::GuardedFileStream (const juce::File& file, bool endAtZeroRuns)
    : in (openFile (file, opened), bufferSize, true)
{
    if (! opened)
        return;
    fileSize = std::max<juce::int64> (0, file.getSize());
    dataEnd = endOfData (file, fileSize);
    setEndAtZeroRuns (endAtZeroRuns);
}

juce::int64 GuardedFileStream::endOfData (const juce::File& file, juce::int64 size)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return size;

    // Only a hole that runs to the end counts: one in the middle may be
    // followed by more of the stream. File systems without hole support
    // report the whole file as data, which leaves it as it is.
    juce::int64 result = size;
    const auto lastData = (juce::int64) ::lseek (fd, 0, SEEK_DATA);
    if (lastData < 0)
        result = 0; // nothing but a hole
    else
    {
        // A few probes find the tail hole of any ordinary sparse file; a
        // file cut into countless extents is left as it is.
        juce::int64 from = lastData;
        for (int probe = 0; probe < 64; ++probe)
        {
            const auto hole = (juce::int64) ::lseek (fd, (off_t) from, SEEK_HOLE);
            if (hole < 0 || hole >= size)
                break;
            const auto nextData = (juce::int64) ::lseek (fd, (off_t) hole, SEEK_DATA);
            if (nextData < 0)
            {
                result = hole;
                break;
            }
            from = nextData;
        }
    }
    ::close (fd);
    return result;
}

void GuardedFileStream::setEndAtZeroRuns (bool on)
{
    guarding = on;
    end = on ? dataEnd : fileSize;
    zeroRunStart = -1;
}

juce::int64 GuardedFileStream::getTotalLength()
{
    return end;
}

bool GuardedFileStream::isExhausted()
{
    return position >= end || stopped;
}

bool GuardedFileStream::setPosition (juce::int64 newPosition)
{
    newPosition = juce::jlimit<juce::int64> (0, end, newPosition);
    if (newPosition != position)
        zeroRunStart = -1;
    position = newPosition;
    return in.setPosition (newPosition);
}

int GuardedFileStream::read (void* destBuffer, int maxBytesToRead)
{
    if (juce::Thread::currentThreadShouldExit())
        stopped = true;
    else if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob(); job != nullptr && job->shouldExit())
        stopped = true;
    if (stopped || maxBytesToRead <= 0 || position >= end)
        return 0;

    const auto wanted = (int) std::min<juce::int64> (maxBytesToRead, end - position);
    if (in.getPosition() != position)
        in.setPosition (position);
    const int got = in.read (destBuffer, wanted);
    if (got <= 0)
        return 0;

    const auto startedAt = position;
    position += got;
    if (guarding)
    {
        noteZeros (static_cast<const juce::uint8*> (destBuffer), got);
        // A run found in this very read ends the stream where it began.
        if (end < position)
        {
            position = end;
            return (int) std::max<juce::int64> (0, end - startedAt);
        }
    }
    return got;
}

void GuardedFileStream::noteZeros (const juce::uint8* bytes, int count)
{
    const auto readStart = position - count;
    int i = 0;
    while (i < count)
    {
        if (bytes[i] != 0)
        {
            zeroRunStart = -1;
            // Skip to the next zero; ordinary data has few.
            const void* next = std::memchr (bytes + i, 0, (size_t) (count - i));
            if (next == nullptr)
                return;
            i = (int) (static_cast<const juce::uint8*> (next) - bytes);
            continue;
        }

        if (zeroRunStart < 0)
            zeroRunStart = readStart + i;
        while (i < count && bytes[i] == 0)
            ++i;
        if (readStart + i - zeroRunStart >= longestZeroRun)
        {
            end = zeroRunStart;
            zeroRunStart = -1;
            return;
        }
    }
}
} // namespace zelvo
