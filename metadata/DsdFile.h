#pragma once

#include "metadata/DsdHeader.h"

#include <id3v2tag.h>
#include <tfile.h>

#include <memory>

namespace zelvo
{
/** A DSD file (.dsf or .dff) for TagLib, which knows neither: its tags and
    pictures are the ID3v2 tag the header points at (DSF) or the "ID3 "
    chunk holds (DSDIFF), read with TagLib's ID3v2 parser. Read only: save()
    always fails. Valid only when the header describes DSD audio; its audio
    properties come from header(), as TagLib's base class would round them. */
class DsdFile : public TagLib::File
{
public:
    DsdFile (TagLib::FileName fileName);
    /** On a stream the caller keeps alive for as long as the file. */
    explicit DsdFile (TagLib::IOStream* stream);
    ~DsdFile() override;

    TagLib::Tag* tag() const override;
    TagLib::ID3v2::Tag* ID3v2Tag() const { return id3v2.get(); }

    // TagLib's File dispatches these by the types it knows only.
    TagLib::PropertyMap properties() const;

    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

    /** What the header says; only while isValid(). */
    const DsdHeader& header() const noexcept { return dsd; }

private:
    void read();

    DsdHeader dsd;
    std::unique_ptr<TagLib::ID3v2::Tag> id3v2;
};
} // namespace zelvo
