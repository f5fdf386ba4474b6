#pragma once

#include <tfile.h>
#include <tpropertymap.h>

#include <optional>

namespace zelvo
{
/** An APEv2 tag at the end of a file whose TagLib type does not read one: True
    Audio files, which tools tag with ID3 or with APEv2 alike. */
class TrailingApeTag
{
public:
    struct Location
    {
        long start = 0;  // the header, or the first item when there is none
        long footer = 0; // the 32-byte footer
        long end = 0;    // just after the footer
    };

    /** The tag's place: at the very end, or before an ID3v1 tag. */
    static std::optional<Location> find (TagLib::File& file);

    /** The tag's properties; empty when there is no tag. */
    static TagLib::PropertyMap properties (TagLib::File& file);

    /** Takes the tag out of the file (once its contents live elsewhere). */
    static bool remove (TagLib::File& file);
};
} // namespace zelvo
