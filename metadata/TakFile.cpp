/*
 * A TagLib file for TAK whose validity rests on parsing its header and whose only tag is an APE
 * tag at its end. Both constructors run read(), and tag() and properties() serve that APE tag.
 */
#include "metadata/TakFile.h"

#include "metadata/HeaderBytes.h"
#include "metadata/TrailingApeTag.h"

#include <tpropertymap.h>

namespace zelvo
{
TakFile::TakFile (TagLib::FileName fileName)
    : TagLib::File (fileName)
{
    read();
}

TakFile::TakFile (TagLib::IOStream* stream)
    : TagLib::File (stream)
{
    read();
}

TakFile::~TakFile() = default;

void TakFile::read()
{
    // An empty tag is made first, so tag() and properties() always have one, even for invalid or
    // untagged files.
    ape = std::make_unique<TagLib::APE::Tag>();
    if (! isOpen())
        return;

    const auto header = TakHeader::parse (HeaderBytes::from (*this), (juce::int64) length());
    if (! header.has_value())
    {
        setValid (false);
        return;
    }
    tak = *header;
    // A tag that claims to reach into the header is damage, not a tag.
    if (const auto location = TrailingApeTag::find (*this); location.has_value() && location->start >= tak.audioStart)
        ape = std::make_unique<TagLib::APE::Tag> (this, location->footer);
}

TagLib::Tag* TakFile::tag() const
{
    return ape.get();
}

TagLib::PropertyMap TakFile::properties() const
{
    return ape->properties();
}
} // namespace zelvo
