#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace TagLib
{
class File;
}

namespace zelvo
{
/** Where the readers of headers TagLib does not know (DSD, TAK) get their
    bytes: the TagLib file that reads the tags, or the file itself. */
class HeaderBytes
{
public:
    /** Reads `bytes` bytes at `offset` into `destination`; false when the file holds fewer. */
    using ReadAt = std::function<bool (juce::int64 offset, void* destination, int bytes)>;

    static ReadAt from (TagLib::File& file);
    static ReadAt from (juce::InputStream& stream);

    /** The header `parse` finds in `file`; nothing when the file cannot be opened. */
    template <typename Header>
    static std::optional<Header> read (const juce::File& file,
                                       std::optional<Header> (*parse) (const ReadAt&, juce::int64 fileSize))
    {
        juce::FileInputStream in (file);
        if (! in.openedOk())
            return std::nullopt;
        return parse (from (in), in.getTotalLength());
    }
};
} // namespace zelvo
