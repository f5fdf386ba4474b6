#pragma once

#include <juce_core/juce_core.h>

#include <tfilestream.h>

namespace zelvo
{
/** A file opened read-only for TagLib that hands out a bounded number of
    bytes. TagLib trusts sizes and searches: it reads a tag of any size whole
    into memory, and hunts for frame syncs or page headers through every byte
    of a file, a kilobyte per read and about 100 ns per byte (four gigabytes
    of zeros take it minutes). Here one read gives at most `largestRead`
    bytes and, once `totalBudget` bytes or `mostReads` reads have been given,
    the file reads as ended, so reading the tags of any file costs bounded
    time and memory. Real tags take few reads, however large: a whole tag at
    once, or a page or atom at a time. A tag cut short by this reads as TagLib
    reads a truncated file: what was complete before the cut is kept. Never
    written. */
class BoundedFileStream : public TagLib::IOStream
{
public:
    static constexpr unsigned long defaultLargestRead = 32ul << 20;
    static constexpr juce::int64 defaultTotalBudget = (juce::int64) 256 << 20;
    static constexpr int defaultMostReads = 4096;

    explicit BoundedFileStream (const juce::File& file, unsigned long largestRead = defaultLargestRead,
                                juce::int64 totalBudget = defaultTotalBudget, int mostReads = defaultMostReads);

    /** How many bytes TagLib has been given so far. */
    juce::int64 bytesRead() const noexcept { return given; }

    /** True once a read was refused or cut short. */
    bool wasCut() const noexcept { return cut; }

    TagLib::FileName name() const override;
    TagLib::ByteVector readBlock (unsigned long length) override;
    void writeBlock (const TagLib::ByteVector& data) override;
    void insert (const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
    void removeBlock (unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return true; }
    bool isOpen() const override;
    void seek (long offset, Position p = Beginning) override;
    void clear() override;
    long tell() const override;
    long length() override;
    void truncate (long length) override;

private:
    const std::string path;
    TagLib::FileStream stream;
    const unsigned long largest;
    const juce::int64 budget;
    const int readsAllowed;
    juce::int64 given = 0;
    int reads = 0;
    bool cut = false;
};
} // namespace zelvo
