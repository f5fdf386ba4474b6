#pragma once

#include "metadata/AdtsProperties.h"

#include <id3v2tag.h>
#include <tfile.h>

#include <memory>

namespace zelvo
{
/** A raw AAC file: an ADTS stream, optionally preceded by an ID3v2 tag,
    which is where its tags and pictures are read from and saved to. Only a
    tag at the very start counts; the stream itself is never searched for one,
    since compressed audio easily holds the three bytes "ID3". The file is
    valid only when ADTS frames start right after the tag (or at offset 0). */
class AdtsFile : public TagLib::File
{
public:
    AdtsFile (TagLib::FileName fileName, bool readProperties,
              TagLib::AudioProperties::ReadStyle style = TagLib::AudioProperties::Average);
    /** On a stream the caller keeps alive for as long as the file. */
    AdtsFile (TagLib::IOStream* stream, bool readProperties,
              TagLib::AudioProperties::ReadStyle style = TagLib::AudioProperties::Average);
    ~AdtsFile() override;

    TagLib::Tag* tag() const override;
    TagLib::ID3v2::Tag* ID3v2Tag() const;

    // TagLib's File and Tag dispatch these by known types only and would
    // fall back to the handful of basic fields; these hide them with the
    // ID3v2 tag's full property map.
    TagLib::PropertyMap properties() const;
    TagLib::PropertyMap setProperties (const TagLib::PropertyMap& properties);

    AdtsProperties* audioProperties() const override;

    /** Writes the ID3v2 tag in front of the stream, or removes it when empty. */
    bool save() override;

private:
    void read (bool readProperties, TagLib::AudioProperties::ReadStyle style);

    std::unique_ptr<TagLib::ID3v2::Tag> id3v2;
    std::unique_ptr<AdtsProperties> streamProperties;
    long tagSize = 0; // bytes of the tag at the start of the file, as stored now
};
} // namespace zelvo
