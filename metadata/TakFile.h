#pragma once

#include "metadata/TakHeader.h"

#include <apetag.h>
#include <tfile.h>

#include <memory>

namespace zelvo
{
/** A TAK file for TagLib, which does not know the type: its tags and
    pictures are the APEv2 tag at its end, read with TagLib's APE parser.
    Read only: save() always fails. Valid only when the stream info checks
    out (TakHeader); the audio properties come from header(). */
class TakFile : public TagLib::File
{
public:
    explicit TakFile (TagLib::FileName fileName);
    /** On a stream the caller keeps alive for as long as the file. */
    explicit TakFile (TagLib::IOStream* stream);
    ~TakFile() override;

    TagLib::Tag* tag() const override;
    TagLib::APE::Tag* APETag() const { return ape.get(); }

    // TagLib's File dispatches this by the types it knows only.
    TagLib::PropertyMap properties() const;

    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

    /** What the stream info says; only while isValid(). */
    const TakHeader& header() const noexcept { return tak; }

private:
    void read();

    TakHeader tak;
    std::unique_ptr<TagLib::APE::Tag> ape;
};
} // namespace zelvo
