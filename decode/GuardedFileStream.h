#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The file a decoder reads, with two guards that no decoder library keeps by
    itself.

    Stopping: once the reading thread (or pool job) is asked to stop, the file reads as
    ended, so a decoder deep in a search (for a frame sync, a page, the
    length of a stream) gives up at its next read instead of holding the
    thread until it is killed.

    Garbage: compressed audio never holds a long run of zero bytes (even
    digital silence is coded as small frames with headers), while a damaged
    or sparse file can hold gigabytes of them, through which every decoder
    hunts for its next frame a byte at a time. With `endAtZeroRuns` the file
    ends where such a run begins, and at the start of a hole the file system
    holds up to its end (a sparse file's tail, known without reading it).
    Plain PCM is read without it: there a run of zeros is silence.

    One thread at a time, like any stream. */
class GuardedFileStream : public juce::InputStream
{
public:
    /** Zero bytes in a row after which compressed data is taken as ended. */
    static constexpr juce::int64 longestZeroRun = (juce::int64) 4 << 20;

    GuardedFileStream (const juce::File& file, bool endAtZeroRuns);

    bool openedOk() const noexcept { return opened; }

    /** Turns the garbage guard on or off, e.g. once a container shows what it holds. */
    void setEndAtZeroRuns (bool on);

    /** True once a read was refused because the thread was asked to stop. */
    bool wasStopped() const noexcept { return stopped; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    /** Where the data ends when the file's tail is a hole; the size otherwise. */
    static juce::int64 endOfData (const juce::File& file, juce::int64 size);
    void noteZeros (const juce::uint8* bytes, int count);

    bool opened = false; // set while `in` is made, so declared before it
    // Buffered: libmpg123 hunts for a frame sync a byte per read.
    juce::BufferedInputStream in;
    juce::int64 fileSize = 0;
    juce::int64 dataEnd = 0;    // where the file's tail hole begins
    juce::int64 end = 0;        // where reading ends: the size, or the start of garbage
    juce::int64 position = 0;
    juce::int64 zeroRunStart = -1; // start of the zero run that the last read ended in
    bool guarding = false;
    bool stopped = false;
};
} // namespace zelvo
