#pragma once

#include "metadata/BoundedFileStream.h"

#include <juce_core/juce_core.h>

#include <fileref.h>
#include <tpropertymap.h>

#include <memory>

namespace zelvo
{
/** A music file opened through TagLib, with the file types TagLib does not
    know by name (TagFileTypeResolver) and without the files TagLib would take
    for music although they are not. Each instance holds the file open until
    it is destroyed. */
class TagFile
{
public:
    /** Reading opens the file through a BoundedFileStream, so that no file
        costs more than a bounded amount of time and memory to read, and it
        cannot be saved; writing opens it whole. */
    enum class Access { reading, writing };

    TagFile (const juce::File& file, bool withAudioProperties, Access access = Access::writing);

    /** False when the file is missing, unreadable or not music of its type. */
    bool isOpen() const { return ! ref.isNull(); }

    /** The opened file; only while isOpen(). */
    TagLib::File& file() const { return *ref.file(); }

    /** The format-neutral property map of the file's tags. */
    TagLib::PropertyMap properties() const;
    void setProperties (const TagLib::PropertyMap& properties);

    /** Writes the changed tags into the file; false if it could not be written. */
    bool save();

    /** The bounded stream of a file opened for reading; null when writing. */
    const BoundedFileStream* boundedStream() const noexcept { return bounded.get(); }

private:
    std::unique_ptr<BoundedFileStream> bounded; // outlives the file TagLib made on it
    TagLib::FileRef ref;
};
} // namespace zelvo
