/*
 * Finds an APEv2 tag by its 32-byte footer, either at the very end of a TagLib file or just before
 * a 128-byte ID3v1 tag. properties and remove both start from find. remove runs find again after
 * cutting the block out, to confirm that no tag is left.
 */
#include "metadata/TrailingApeTag.h"

#include <apetag.h>

namespace zelvo
{
namespace
{
constexpr long footerSize = 32;
constexpr long id3v1Size = 128;
// Nothing a real tag holds comes near; a larger claim is damage.
constexpr unsigned int largestTag = 16u << 20;

unsigned int littleEndian32 (const TagLib::ByteVector& bytes, unsigned int at)
{
    return bytes.toUInt (at, false);
}
} // namespace

std::optional<TrailingApeTag::Location> TrailingApeTag::find (TagLib::File& file)
{
    const long length = file.length();
    // The end of the file is checked first, so a footer there wins over one before an ID3v1 tag.
    for (const long footer : { length - footerSize, length - id3v1Size - footerSize })
    {
        if (footer < 0)
            continue;
        file.seek (footer);
        const auto bytes = file.readBlock (footerSize);
        if (bytes.size() != (unsigned int) footerSize || ! bytes.startsWith ("APETAGEX"))
            continue;

        const auto tagSize = littleEndian32 (bytes, 12); // items and footer
        const bool hasHeader = (littleEndian32 (bytes, 20) & 0x80000000u) != 0;
        // A size below one footer or above 16 MiB ends the search with nothing; the place before
        // an ID3v1 tag is then not tried.
        if (tagSize < (unsigned int) footerSize || tagSize > largestTag)
            return std::nullopt;

        Location location;
        location.footer = footer;
        location.end = footer + footerSize;
        // A footer at 900 with size 132 and a header gives end 932 and start 932 - 132 - 32 = 768.
        location.start = location.end - (long) tagSize - (hasHeader ? footerSize : 0);
        if (location.start < 0)
            return std::nullopt;
        return location;
    }
    return std::nullopt;
}

TagLib::PropertyMap TrailingApeTag::properties (TagLib::File& file)
{
    const auto location = find (file);
    if (! location)
        return {};
    const TagLib::APE::Tag tag (&file, location->footer);
    return tag.properties();
}

bool TrailingApeTag::remove (TagLib::File& file)
{
    const auto location = find (file);
    // A file with no tag needs no change, so this counts as success.
    if (! location)
        return true;
    if (file.readOnly())
        return false;
    file.removeBlock ((unsigned long) location->start, (unsigned long) (location->end - location->start));
    // Success only when neither place holds a footer any more.
    return ! find (file).has_value();
}
} // namespace zelvo
