/*
 * Opens a raw AAC stream that may sit behind a leading ID3v2 tag. Reading measures the tag, checks
 * that ADTS frames begin right after it and builds the audio properties from that offset. Tag
 * access and the property maps go to the ID3v2 tag, and saving rewrites or strips the tag in front
 * of the stream, keeping tagSize in step.
 */
#include "metadata/AdtsFile.h"

#include <id3v2header.h>
#include <tpropertymap.h>

namespace zelvo
{
AdtsFile::AdtsFile (TagLib::FileName fileName, bool readProperties,
                    TagLib::AudioProperties::ReadStyle style)
    : TagLib::File (fileName)
{
    read (readProperties, style);
}

AdtsFile::AdtsFile (TagLib::IOStream* stream, bool readProperties, TagLib::AudioProperties::ReadStyle style)
    : TagLib::File (stream)
{
    read (readProperties, style);
}

void AdtsFile::read (bool readProperties, TagLib::AudioProperties::ReadStyle style)
{
    if (! isOpen())
        return;

    seek (0);
    if (readBlock (3) == TagLib::ID3v2::Header::fileIdentifier())
    {
        id3v2 = std::make_unique<TagLib::ID3v2::Tag> (this, 0);
        tagSize = (long) id3v2->header()->completeTagSize();
    }
    else
    {
        // A file without a tag still gets an empty one, so tag() and the property maps never hand
        // out null, and saving can add a tag.
        id3v2 = std::make_unique<TagLib::ID3v2::Tag>();
    }

    if (! AdtsProperties::isStreamAt (*this, tagSize))
    {
        setValid (false);
        return;
    }

    if (readProperties)
        streamProperties = std::make_unique<AdtsProperties> (*this, tagSize, style);
}

AdtsFile::~AdtsFile() = default;

TagLib::Tag* AdtsFile::tag() const
{
    return id3v2.get();
}

TagLib::ID3v2::Tag* AdtsFile::ID3v2Tag() const
{
    return id3v2.get();
}

TagLib::PropertyMap AdtsFile::properties() const
{
    return id3v2->properties();
}

TagLib::PropertyMap AdtsFile::setProperties (const TagLib::PropertyMap& properties)
{
    return id3v2->setProperties (properties);
}

AdtsProperties* AdtsFile::audioProperties() const
{
    return streamProperties.get();
}

bool AdtsFile::save()
{
    if (readOnly() || ! isValid())
        return false;

    if (id3v2->isEmpty())
    {
        // With no tag on disk there is nothing to cut, so only the bookkeeping is reset.
        if (tagSize > 0)
            removeBlock (0, (unsigned long) tagSize);
        tagSize = 0;
        return true;
    }

    const auto data = id3v2->render (TagLib::ID3v2::v4);
    // Replaces the old tagSize bytes at offset 0 with the new rendering, so a tag that grows or
    // shrinks shifts the stream without leaving any old tag bytes behind.
    insert (data, 0, (unsigned long) tagSize);
    tagSize = (long) data.size();
    return true;
}
} // namespace zelvo
