#include "metadata/TagFileTypeResolver.h"

#include "metadata/AdtsFile.h"

#include <aifffile.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <wavfile.h>

#include <juce_core/juce_core.h>

namespace zelvo
{
namespace
{
bool hasSignature (TagLib::File& file, const char* form, std::initializer_list<const char*> types)
{
    file.seek (0);
    const auto header = file.readBlock (12);
    if (header.size() < 12 || header.mid (0, 4) != TagLib::ByteVector (form, 4))
        return false;
    for (const auto* type : types)
        if (header.mid (8, 4) == TagLib::ByteVector (type, 4))
            return true;
    return false;
}
juce::String extensionOf (TagLib::FileName fileName)
{
    const auto name = juce::String::fromUTF8 (fileName).fromLastOccurrenceOf ("/", false, false);
    return name.contains (".") ? name.fromLastOccurrenceOf (".", true, false).toLowerCase() : juce::String();
}
} // namespace

TagLib::File* TagFileTypeResolver::createFile (TagLib::FileName fileName, bool readAudioProperties,
                                               TagLib::AudioProperties::ReadStyle style) const
{
    const auto extension = extensionOf (fileName);
    if (extension == ".alac")
        return new TagLib::MP4::File (fileName, readAudioProperties, style);
    if (extension == ".aac")
        return new AdtsFile (fileName, readAudioProperties, style);
    return nullptr;
}

TagLib::File* TagFileTypeResolver::createFileFromStream (TagLib::IOStream* stream, bool readAudioProperties,
                                                         TagLib::AudioProperties::ReadStyle style) const
{
    const auto extension = extensionOf (stream->name());
    if (extension == ".alac")
        return new TagLib::MP4::File (stream, readAudioProperties, style);
    if (extension == ".aac")
        return new AdtsFile (stream, readAudioProperties, style);
    return nullptr;
}

bool TagFileTypeResolver::holdsAudio (TagLib::File& file)
{
    if (dynamic_cast<AdtsFile*> (&file) != nullptr)
        return true; // checked its own stream when opened
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (&file))
        return mpeg->firstFrameOffset() >= 0;
    if (dynamic_cast<TagLib::RIFF::WAV::File*> (&file) != nullptr)
        return hasSignature (file, "RIFF", { "WAVE" });
    if (dynamic_cast<TagLib::RIFF::AIFF::File*> (&file) != nullptr)
        return hasSignature (file, "FORM", { "AIFF", "AIFC" });
    return true;
}
} // namespace zelvo
