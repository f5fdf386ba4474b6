/*
 * Builds ReadAt functions over a TagLib file or a JUCE stream. Both capture their source by
 * reference, so the source has to outlive the function.
 */
#include "metadata/HeaderBytes.h"

#include <tfile.h>

#include <cstring>

namespace zelvo
{
HeaderBytes::ReadAt HeaderBytes::from (TagLib::File& file)
{
    return [&file] (juce::int64 offset, void* destination, int bytes)
    {
        file.seek ((long) offset);
        const auto block = file.readBlock ((unsigned long) bytes);
        // A short block means the read ran past the end; nothing is copied then.
        if ((int) block.size() != bytes)
            return false;
        std::memcpy (destination, block.data(), (size_t) bytes);
        return true;
    };
}

HeaderBytes::ReadAt HeaderBytes::from (juce::InputStream& stream)
{
    return [&stream] (juce::int64 offset, void* destination, int bytes)
    { return stream.setPosition (offset) && stream.read (destination, bytes) == bytes; };
}
} // namespace zelvo
