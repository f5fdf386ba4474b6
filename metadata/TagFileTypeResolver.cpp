/*
 * Gives TagLib file objects for music types it would not choose by extension, and judges whether
 * an opened file of a TagLib type really holds its audio. Both create methods decide by the
 * lower-cased extension of the name; for Ogg names they read the codec from the bytes and build
 * the matching Ogg class. Returning null leaves the choice to TagLib's own resolution. holdsAudio
 * works on any opened file by its dynamic type, reading leading bytes through the helpers below.
 */
#include "metadata/TagFileTypeResolver.h"

#include "metadata/AdtsFile.h"
#include "metadata/DsdFile.h"
#include "metadata/OggCodec.h"
#include "metadata/TakFile.h"

#include <aifffile.h>
#include <apefile.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <oggflacfile.h>
#include <opusfile.h>
#include <speexfile.h>
#include <tfilestream.h>
#include <trueaudiofile.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <wavpackfile.h>

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>

namespace zelvo
{
namespace
{
// Checks a 12-byte chunk header at the start of the file: bytes 0 to 3 must equal `form` and bytes
// 8 to 11 one of `types`, while the chunk size in bytes 4 to 7 is not looked at. A file shorter
// than 12 bytes fails.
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
// Reads `count` bytes at `offset`, or fewer at the end; leaves the file at the start.
TagLib::ByteVector bytesAt (TagLib::File& file, long offset, unsigned long count)
{
    file.seek (offset);
    const auto bytes = file.readBlock (count);
    file.seek (0);
    return bytes;
}

// Where the audio starts behind an ID3v2 tag that some tools put in front of anything.
long afterId3v2 (TagLib::File& file)
{
    // The ID3v2 header is 10 bytes, its size in bytes 6 to 9 holds 7 bits per byte, and flag 0x10
    // in byte 5 marks a 10-byte footer. E.g. size bytes 00 00 02 01 give (2 << 7) | 1 = 257, so
    // audio starts at 10 + 257 = 267, or 277 with a footer. Without "ID3" or 10 bytes, the result
    // is 0.
    const auto head = bytesAt (file, 0, 10);
    if (head.size() < 10 || head.mid (0, 3) != "ID3")
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*> (head.data());
    return 10 + (long) (((b[6] & 0x7f) << 21) | ((b[7] & 0x7f) << 14) | ((b[8] & 0x7f) << 7) | (b[9] & 0x7f))
         + ((b[5] & 0x10) != 0 ? 10 : 0);
}

bool startsWithAny (TagLib::File& file, std::initializer_list<const char*> signatures)
{
    // Compares only as many bytes as each signature has, so the 3-byte "MP+" accepts any fourth
    // byte.
    const auto head = bytesAt (file, afterId3v2 (file), 4);
    for (const auto* signature : signatures)
        if (head.startsWith (TagLib::ByteVector (signature, (unsigned int) std::strlen (signature))))
            return true;
    return false;
}

// An Ogg file is made for what it really holds; TagLib judges it by its
// name alone. `source` is a file name or a stream.
template <typename Source>
TagLib::File* oggFile (OggCodec::Kind codec, Source source, TagLib::AudioProperties::ReadStyle style)
{
    switch (codec)
    {
        case OggCodec::Kind::opus: return new TagLib::Ogg::Opus::File (source, true, style);
        case OggCodec::Kind::vorbis: return new TagLib::Ogg::Vorbis::File (source, true, style);
        case OggCodec::Kind::flac: return new TagLib::Ogg::FLAC::File (source, true, style);
        case OggCodec::Kind::speex: return new TagLib::Ogg::Speex::File (source, true, style);
        case OggCodec::Kind::unknown: break;
    }
    return nullptr;
}

bool isOgg (const juce::String& extension)
{
    return extension == ".ogg" || extension == ".oga" || extension == ".spx";
}

juce::String extensionOf (TagLib::FileName fileName)
{
    // Takes the text after the last "/", then after its last "." with the dot kept, lower-cased:
    // "Song.OGG" gives ".ogg", and a name without a dot gives an empty string, so a dot in a
    // directory name is never used.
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
    if (extension == ".dsf" || extension == ".dff")
        return new DsdFile (fileName);
    if (extension == ".tak")
        return new TakFile (fileName);
    if (isOgg (extension))
    {
        // The probe opens the file read-only only to learn the codec and closes at the end of this
        // block, and the Ogg class then opens the file again by name; a file that cannot be opened
        // gives null.
        TagLib::FileStream probe (fileName, true);
        if (! probe.isOpen())
            return nullptr;
        const auto codec = OggCodec::of (probe);
        return oggFile (codec, fileName, style);
    }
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
    if (extension == ".dsf" || extension == ".dff")
        return new DsdFile (stream);
    if (extension == ".tak")
        return new TakFile (stream);
    if (isOgg (extension))
        return oggFile (OggCodec::of (*stream), stream, style);
    return nullptr;
}

bool TagFileTypeResolver::holdsAudio (TagLib::File& file)
{
    if (dynamic_cast<AdtsFile*> (&file) != nullptr)
        return true; // checked its own stream when opened
    // An MPEG file passes only when TagLib found a first frame, since a negative offset means
    // none.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (&file))
        return mpeg->firstFrameOffset() >= 0;
    if (dynamic_cast<TagLib::RIFF::WAV::File*> (&file) != nullptr)
        return hasSignature (file, "RIFF", { "WAVE" });
    if (dynamic_cast<TagLib::RIFF::AIFF::File*> (&file) != nullptr)
        return hasSignature (file, "FORM", { "AIFF", "AIFC" });
    // These formats must show their magic where the audio starts, after any ID3v2 tag placed in
    // front.
    if (dynamic_cast<TagLib::WavPack::File*> (&file) != nullptr)
        return startsWithAny (file, { "wvpk" });
    if (dynamic_cast<TagLib::TrueAudio::File*> (&file) != nullptr)
        return startsWithAny (file, { "TTA1" });
    if (dynamic_cast<TagLib::APE::File*> (&file) != nullptr)
        return startsWithAny (file, { "MAC " });
    if (dynamic_cast<TagLib::MPC::File*> (&file) != nullptr)
        return startsWithAny (file, { "MPCK", "MP+" });
    // Unlisted types, such as the resolver's DSD, TAK and Ogg files, are not checked and pass.
    return true;
}
} // namespace zelvo
