/*
 * Wraps a DSD file for TagLib: read parses the header and loads the ID3v2 tag it points at, or
 * else keeps an empty one, so tag() and properties() always have a tag.
 */
#include "metadata/DsdFile.h"

#include "metadata/HeaderBytes.h"

#include <tpropertymap.h>

namespace zelvo
{
DsdFile::DsdFile (TagLib::FileName fileName)
    : TagLib::File (fileName)
{
    read();
}

DsdFile::DsdFile (TagLib::IOStream* stream)
    : TagLib::File (stream)
{
    read();
}

DsdFile::~DsdFile() = default;

void DsdFile::read()
{
    id3v2 = std::make_unique<TagLib::ID3v2::Tag>();
    if (! isOpen())
        return;

    const auto header = DsdHeader::parse (HeaderBytes::from (*this), (juce::int64) length());
    if (! header.has_value())
    {
        // A file that opens but has no DSD header is marked invalid.
        setValid (false);
        return;
    }
    dsd = *header;
    if (dsd.tagOffset > 0)
        id3v2 = std::make_unique<TagLib::ID3v2::Tag> (this, (long) dsd.tagOffset);
}

TagLib::Tag* DsdFile::tag() const
{
    return id3v2.get();
}

TagLib::PropertyMap DsdFile::properties() const
{
    return id3v2->properties();
}
} // namespace zelvo
