/*
 * Wraps a TagLib::FileStream opened read-only. Reads pass through the limits of readBlock, seeking
 * and length go straight to the file, and every call that would write does nothing.
 */
#include "metadata/BoundedFileStream.h"

#include <algorithm>

namespace zelvo
{
BoundedFileStream::BoundedFileStream (const juce::File& file, unsigned long largestRead, juce::int64 totalBudget,
                                      int mostReads)
    : path (file.getFullPathName().toStdString()),
      stream (path.c_str(), true),
      largest (largestRead),
      budget (totalBudget),
      readsAllowed (mostReads)
{
}

TagLib::FileName BoundedFileStream::name() const
{
    return path.c_str();
}

TagLib::ByteVector BoundedFileStream::readBlock (unsigned long length)
{
    // Once the read count is used up, nothing more is allowed. Otherwise a read may take the
    // smaller of the per-read limit and what is left of the budget, never below zero.
    const auto allowed = reads < readsAllowed
                             ? (unsigned long) std::max<juce::int64> (0, std::min<juce::int64> ((juce::int64) largest, budget - given))
                             : 0ul;
    // A refused read still counts, so repeated requests come to an end.
    if (length > 0)
        ++reads;
    if (length > allowed)
    {
        cut = true;
        length = allowed;
    }
    if (length == 0)
        return {};

    auto block = stream.readBlock (length);
    // Counts what the file gave, which near its end may be less than was asked.
    given += (juce::int64) block.size();
    return block;
}

void BoundedFileStream::writeBlock (const TagLib::ByteVector&)
{
}

void BoundedFileStream::insert (const TagLib::ByteVector&, unsigned long, unsigned long)
{
}

void BoundedFileStream::removeBlock (unsigned long, unsigned long)
{
}

bool BoundedFileStream::isOpen() const
{
    return stream.isOpen();
}

void BoundedFileStream::seek (long offset, Position p)
{
    stream.seek (offset, p);
}

void BoundedFileStream::clear()
{
    stream.clear();
}

long BoundedFileStream::tell() const
{
    return stream.tell();
}

long BoundedFileStream::length()
{
    return stream.length();
}

void BoundedFileStream::truncate (long)
{
}
} // namespace zelvo
