/*
 * Reads, counts and replaces embedded pictures across TagLib file types, turning each format's own
 * picture record into a common Entry of bytes, MIME type, description and picture-type name.
 * collect uses the first store the file has, in a fixed order: ID3v2, FLAC blocks, MP4 covr, ASF
 * WM/Picture, APEv2 items, then Xiph comment. It skips any picture larger than largestPicture, and
 * count runs it without copying bytes. replace follows the same order, removes every picture
 * already in that store and adds the given list in memory without saving. It returns false when
 * the type has no store or an MP4 or ASF file has no tag. Picture types travel as names mapped to
 * codes through typeNames, with unknown names and codes falling back to Other.
 */
#include "metadata/FilePictures.h"

#include "metadata/AdtsFile.h"
#include "metadata/DsdFile.h"
#include "metadata/ImageMimeType.h"
#include "metadata/TakFile.h"
#include "metadata/TagLibConversions.h"

#include <aifffile.h>
#include <apefile.h>
#include <apetag.h>
#include <asffile.h>
#include <attachedpictureframe.h>
#include <flacfile.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <mpegfile.h>
#include <oggflacfile.h>
#include <trueaudiofile.h>
#include <wavfile.h>
#include <wavpackfile.h>
#include <xiphcomment.h>

#include <cstring>

namespace zelvo
{
namespace
{
// The standard picture types shared by ID3v2, FLAC, Xiph and ASF, by code.
const char* const typeNames[] = {
    "Other", "File Icon", "Other File Icon", "Front Cover", "Back Cover", "Leaflet Page",
    "Media", "Lead Artist", "Artist", "Conductor", "Band", "Composer", "Lyricist",
    "Recording Location", "During Recording", "During Performance", "Movie Screen Capture",
    "Coloured Fish", "Illustration", "Band Logo", "Publisher Logo"
};

// Passing true to MPEG and TrueAudio creates an empty ID3v2 tag when the file has none, so those
// types always read and write ID3v2; AIFF's tag() is its ID3v2 tag.
TagLib::ID3v2::Tag* id3v2TagOf (TagLib::File& file)
{
    if (auto* adts = dynamic_cast<AdtsFile*> (&file))
        return adts->ID3v2Tag();
    if (auto* dsd = dynamic_cast<DsdFile*> (&file))
        return dsd->ID3v2Tag();
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (&file))
        return mpeg->ID3v2Tag (true);
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (&file))
        return wav->ID3v2Tag();
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*> (&file))
        return aiff->tag();
    if (auto* tta = dynamic_cast<TagLib::TrueAudio::File*> (&file))
        return tta->ID3v2Tag (true);
    return nullptr;
}

// The APEv2 tag of the types that keep their tags in one (WavPack, Monkey's
// Audio, Musepack, TAK); made when `create` and there is none (but TAK files
// are only read).
TagLib::APE::Tag* apeTagOf (TagLib::File& file, bool create)
{
    // create reaches only the accessors that take it; TakFile's accessor takes none.
    if (auto* wv = dynamic_cast<TagLib::WavPack::File*> (&file))
        return wv->APETag (create);
    if (auto* ape = dynamic_cast<TagLib::APE::File*> (&file))
        return ape->APETag (create);
    if (auto* mpc = dynamic_cast<TagLib::MPC::File*> (&file))
        return mpc->APETag (create);
    if (auto* tak = dynamic_cast<TakFile*> (&file))
        return tak->APETag();
    return nullptr;
}

// APEv2 pictures are binary items named "Cover Art (Front)", "Cover Art
// (Back)" and so on, each holding a file name (kept as the description), a
// zero byte and the image; one per kind.
const char* const apeCoverPrefix = "COVER ART (";

// Front and back covers use short keys; any other type keeps its full name, e.g. "Cover Art (Band
// Logo)". Since setItem replaces an item with the same key, two pictures of one type keep only the
// last written.
juce::String apeKeyOf (const juce::String& pictureType)
{
    if (pictureType == "Front Cover")
        return "Cover Art (Front)";
    if (pictureType == "Back Cover")
        return "Cover Art (Back)";
    return "Cover Art (" + pictureType + ")";
}

// Other readers take an APE picture's type of image from the extension of
// its file name, so a picture is stored under a name that has one: its
// description, or "cover" for none.
const char* const apeUnnamedPicture = "cover";

// Unknown MIME types fall back to ".jpg"; a PNG described as "band" is stored as "band.png", and
// one with no description as "cover.png".
juce::String apeFileNameOf (const FilePictures::Entry& entry)
{
    const auto extension = entry.mimeType == "image/png" ? ".png" : entry.mimeType == "image/gif" ? ".gif"
                         : entry.mimeType == "image/bmp" ? ".bmp" : ".jpg";
    return (entry.description.isEmpty() ? juce::String (apeUnnamedPicture) : entry.description) + extension;
}

// Reverses apeFileNameOf: a known image extension, matched ignoring case, is dropped, and the bare
// stem "cover" becomes no description.
juce::String descriptionOfApeFileName (const juce::String& name)
{
    const auto extension = name.fromLastOccurrenceOf (".", true, false).toLowerCase();
    const bool image = extension == ".jpg" || extension == ".jpeg" || extension == ".png" || extension == ".gif"
                    || extension == ".bmp";
    const auto stem = image ? name.dropLastCharacters (extension.length()) : name;
    return stem == apeUnnamedPicture ? juce::String() : stem;
}

// Takes the text between the first "(" and the last ")". Front and Back map to the cover names,
// text matching a type name ignoring case returns that name, and anything else becomes Other:
// "COVER ART (band logo)" gives "Band Logo".
juce::String pictureTypeOfApeKey (const juce::String& key)
{
    const auto kind = key.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false).trim();
    if (kind.equalsIgnoreCase ("Front"))
        return "Front Cover";
    if (kind.equalsIgnoreCase ("Back"))
        return "Back Cover";
    for (int code = 0; code < 21; ++code)
        if (kind.equalsIgnoreCase (FilePictures::typeName (code)))
            return FilePictures::typeName (code);
    return FilePictures::typeName (0);
}

// Any other file qualifies only when its tag() is a XiphComment; otherwise the result is null.
TagLib::Ogg::XiphComment* xiphCommentOf (TagLib::File& file)
{
    // FLAC keeps its pictures in blocks of their own, not in its comment.
    if (dynamic_cast<TagLib::FLAC::File*> (&file) != nullptr)
        return nullptr;
    return dynamic_cast<TagLib::Ogg::XiphComment*> (file.tag());
}

// Unknown formats give an empty MIME type rather than a guess.
juce::String mimeTypeOf (TagLib::MP4::CoverArt::Format format)
{
    switch (format)
    {
        case TagLib::MP4::CoverArt::JPEG: return "image/jpeg";
        case TagLib::MP4::CoverArt::PNG:  return "image/png";
        case TagLib::MP4::CoverArt::GIF:  return "image/gif";
        case TagLib::MP4::CoverArt::BMP:  return "image/bmp";
        case TagLib::MP4::CoverArt::Unknown:
        default:                          return {};
    }
}

// MP4 stores an image format instead of a MIME type; when the given type says
// nothing useful, the image's own signature decides.
TagLib::MP4::CoverArt::Format mp4FormatOf (const FilePictures::Entry& picture)
{
    // The given type is compared after trimming and lowercasing, and the aliases "image/jpg" and
    // "image/x-ms-bmp" are also accepted.
    const auto mime = picture.mimeType.trim().toLowerCase();
    if (mime == "image/jpeg" || mime == "image/jpg")
        return TagLib::MP4::CoverArt::JPEG;
    if (mime == "image/png")
        return TagLib::MP4::CoverArt::PNG;
    if (mime == "image/gif")
        return TagLib::MP4::CoverArt::GIF;
    if (mime == "image/bmp" || mime == "image/x-ms-bmp")
        return TagLib::MP4::CoverArt::BMP;

    // Otherwise the leading bytes decide, checked as JPEG, PNG, GIF, then BMP; a match with none
    // gives Unknown, which is still written.
    const auto* bytes = static_cast<const unsigned char*> (picture.data.getData());
    const auto size = picture.data.getSize();
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return TagLib::MP4::CoverArt::JPEG;
    if (size >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return TagLib::MP4::CoverArt::PNG;
    if (size >= 4 && std::memcmp (bytes, "GIF8", 4) == 0)
        return TagLib::MP4::CoverArt::GIF;
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return TagLib::MP4::CoverArt::BMP;
    return TagLib::MP4::CoverArt::Unknown;
}

// Every reader below skips pictures larger than this; replace writes whatever sizes it is given.
bool fits (const TagLib::ByteVector& data)
{
    return data.size() <= FilePictures::largestPicture;
}

// With withData false the bytes are not copied, so count sees the same entries as read without the
// copy; a type code outside the table becomes Other.
FilePictures::Entry makeEntry (bool withData, const TagLib::ByteVector& data, const TagLib::String& mimeType,
                               const TagLib::String& description, int typeCode)
{
    FilePictures::Entry entry;
    if (withData)
        entry.data = fromTagLib (data);
    entry.mimeType = fromTagLib (mimeType);
    entry.description = fromTagLib (description);
    entry.pictureType = FilePictures::typeName (typeCode);
    return entry;
}

FilePictures::Entry fromFlacPicture (bool withData, const TagLib::FLAC::Picture& picture)
{
    return makeEntry (withData, picture.data(), picture.mimeType(), picture.description(), (int) picture.type());
}

// Returns a new picture that the callers hand to addPicture, which takes ownership of it.
TagLib::FLAC::Picture* toFlacPicture (const FilePictures::Entry& entry)
{
    auto* picture = new TagLib::FLAC::Picture();
    picture->setData (toTagLib (entry.data));
    picture->setMimeType (toTagLib (entry.mimeType));
    picture->setDescription (toTagLib (entry.description));
    picture->setType ((TagLib::FLAC::Picture::Type) FilePictures::typeCode (entry.pictureType));
    return picture;
}

// The common Ogg FLAC encoder keeps pictures in header blocks of their own,
// as native FLAC does; they follow the first packet, up to the block marked last.
void addHeaderPictures (TagLib::Ogg::FLAC::File& file, bool withData, std::vector<FilePictures::Entry>& pictures)
{
    // Packet 0 is the stream's first header. Each later header packet starts with a block type in
    // the low seven bits and a last-block flag in the top bit, then three length bytes, so picture
    // data starts at offset 4. Type 6 is a picture block; type 0x7f or a packet under four bytes
    // ends the scan, as does the last-block flag, and at most 32 packets are read.
    constexpr unsigned int mostHeaderBlocks = 32;
    for (unsigned int i = 1; i <= mostHeaderBlocks; ++i)
    {
        const auto packet = file.packet (i);
        if (packet.size() < 4 || (packet[0] & 0x7f) == 0x7f)
            return;
        if ((packet[0] & 0x7f) == 6)
            if (TagLib::FLAC::Picture picture; picture.parse (packet.mid (4)) && fits (picture.data()))
                pictures.push_back (fromFlacPicture (withData, picture));
        if ((packet[0] & 0x80) != 0)
            return;
    }
}

// Only the first store in the chain is read, so a file with an ID3v2 tag yields only its ID3v2
// pictures even if it has another tag type too.
std::vector<FilePictures::Entry> collect (TagLib::File& file, bool withData)
{
    std::vector<FilePictures::Entry> pictures;

    if (auto* id3v2 = id3v2TagOf (file))
    {
        // Frames that are not attached-picture frames, or whose image is too large, are skipped.
        for (auto* frame : id3v2->frameList ("APIC"))
            if (auto* apic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*> (frame); apic != nullptr && fits (apic->picture()))
                pictures.push_back (makeEntry (withData, apic->picture(), apic->mimeType(),
                                               apic->description(), (int) apic->type()));
    }
    else if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (&file))
    {
        for (auto* picture : flac->pictureList())
            if (fits (picture->data()))
                pictures.push_back (fromFlacPicture (withData, *picture));
    }
    else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (&file))
    {
        // MP4 cover items carry no type or description, so each one is reported as a front cover,
        // with its MIME type taken from the stored format.
        if (auto* tag = mp4->tag(); tag != nullptr && tag->contains ("covr"))
            for (const auto& cover : tag->item ("covr").toCoverArtList())
            {
                if (! fits (cover.data()))
                    continue;
                FilePictures::Entry entry;
                if (withData)
                    entry.data = fromTagLib (cover.data());
                entry.mimeType = mimeTypeOf (cover.format());
                entry.pictureType = FilePictures::frontCover;
                pictures.push_back (std::move (entry));
            }
    }
    else if (auto* asf = dynamic_cast<TagLib::ASF::File*> (&file))
    {
        if (auto* tag = asf->tag())
            for (const auto& attribute : tag->attribute ("WM/Picture"))
                if (const auto picture = attribute.toPicture(); picture.isValid() && fits (picture.picture()))
                    pictures.push_back (makeEntry (withData, picture.picture(), picture.mimeType(),
                                                   picture.description(), (int) picture.type()));
    }
    else if (auto* ape = apeTagOf (file, false))
    {
        // Only binary items whose key starts with "COVER ART (" in any case count. The value must
        // hold a zero byte between the file name and the image, and the MIME type comes from the
        // image bytes, not from the name's extension.
        for (const auto& [key, item] : ape->itemListMap())
        {
            if (item.type() != TagLib::APE::Item::Binary || ! key.upper().startsWith (apeCoverPrefix))
                continue;
            const auto value = item.binaryData();
            const auto nameEnd = value.find ('\0');
            if (nameEnd < 0 || ! fits (value.mid ((unsigned int) nameEnd + 1)))
                continue;
            const auto image = value.mid ((unsigned int) nameEnd + 1);
            FilePictures::Entry entry;
            const auto data = fromTagLib (image);
            if (withData)
                entry.data = data;
            entry.mimeType = ImageMimeType::of (data);
            entry.description = descriptionOfApeFileName (fromTagLib (TagLib::String (value.mid (0, (unsigned int) nameEnd), TagLib::String::UTF8)));
            entry.pictureType = pictureTypeOfApeKey (fromTagLib (key));
            pictures.push_back (std::move (entry));
        }
    }
    else if (auto* xiph = xiphCommentOf (file))
    {
        for (auto* picture : xiph->pictureList())
            if (fits (picture->data()))
                pictures.push_back (fromFlacPicture (withData, *picture));
        // For Ogg FLAC, pictures from header blocks are appended after those in the comment.
        if (auto* oggFlac = dynamic_cast<TagLib::Ogg::FLAC::File*> (&file))
            addHeaderPictures (*oggFlac, withData, pictures);
    }

    return pictures;
}
} // namespace

const char* const FilePictures::frontCover = "Front Cover";

std::vector<FilePictures::Entry> FilePictures::read (TagLib::File& file)
{
    return collect (file, true);
}

// Runs the same walk as read without copying bytes, so on an unchanged file the count equals the
// size of read's result.
int FilePictures::count (TagLib::File& file)
{
    return (int) collect (file, false).size();
}

bool FilePictures::replace (TagLib::File& file, const std::vector<Entry>& pictures)
{
    if (auto* id3v2 = id3v2TagOf (file))
    {
        // Every APIC frame goes, then one frame is added per entry in the given order; addFrame
        // takes ownership of each new frame.
        id3v2->removeFrames ("APIC");
        for (const auto& entry : pictures)
        {
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame();
            frame->setPicture (toTagLib (entry.data));
            frame->setMimeType (toTagLib (entry.mimeType));
            frame->setDescription (toTagLib (entry.description));
            frame->setType ((TagLib::ID3v2::AttachedPictureFrame::Type) typeCode (entry.pictureType));
            id3v2->addFrame (frame);
        }
        return true;
    }

    if (auto* flac = dynamic_cast<TagLib::FLAC::File*> (&file))
    {
        flac->removePictures();
        for (const auto& entry : pictures)
            flac->addPicture (toFlacPicture (entry));
        return true;
    }

    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (&file))
    {
        auto* tag = mp4->tag();
        if (tag == nullptr)
            return false;
        // An empty list removes the covr item instead of writing an empty one; MP4 keeps only
        // image bytes and format, so descriptions and types are not stored.
        if (pictures.empty())
        {
            tag->removeItem ("covr");
            return true;
        }
        TagLib::MP4::CoverArtList covers;
        for (const auto& entry : pictures)
            covers.append (TagLib::MP4::CoverArt (mp4FormatOf (entry), toTagLib (entry.data)));
        tag->setItem ("covr", TagLib::MP4::Item (covers));
        return true;
    }

    if (auto* asf = dynamic_cast<TagLib::ASF::File*> (&file))
    {
        auto* tag = asf->tag();
        if (tag == nullptr)
            return false;
        // Removed first, so an empty list leaves no WM/Picture attribute at all.
        tag->removeItem ("WM/Picture");
        if (pictures.empty())
            return true;
        TagLib::ASF::AttributeList attributes;
        for (const auto& entry : pictures)
        {
            TagLib::ASF::Picture picture;
            picture.setPicture (toTagLib (entry.data));
            picture.setMimeType (toTagLib (entry.mimeType));
            picture.setDescription (toTagLib (entry.description));
            picture.setType ((TagLib::ASF::Picture::Type) typeCode (entry.pictureType));
            attributes.append (TagLib::ASF::Attribute (picture));
        }
        tag->setAttribute ("WM/Picture", attributes);
        return true;
    }

    // With create true an APEv2 tag is made when the file has none, except on TakFile.
    if (auto* ape = apeTagOf (file, true))
    {
        // Keys are gathered first because removing items while iterating itemListMap would disturb
        // the loop.
        std::vector<TagLib::String> covers;
        for (const auto& [key, item] : ape->itemListMap())
            if (key.upper().startsWith (apeCoverPrefix))
                covers.push_back (key);
        for (const auto& key : covers)
            ape->removeItem (key);

        for (const auto& entry : pictures)
        {
            // The value is the UTF-8 file name, a zero byte, then the image, the layout collect
            // splits on the first zero byte; true marks the item as binary.
            auto value = toTagLib (apeFileNameOf (entry)).data (TagLib::String::UTF8);
            value.append ('\0');
            value.append (toTagLib (entry.data));
            TagLib::APE::Item item (toTagLib (apeKeyOf (entry.pictureType)), value, true);
            ape->setItem (item.key(), item);
        }
        return true;
    }

    if (auto* xiph = xiphCommentOf (file))
    {
        xiph->removeAllPictures();
        for (const auto& entry : pictures)
            xiph->addPicture (toFlacPicture (entry));
        return true;
    }

    return false;
}

// Codes outside the table, negative ones included, give "Other".
juce::String FilePictures::typeName (int code)
{
    return code >= 0 && code < (int) std::size (typeNames) ? typeNames[code] : typeNames[0];
}

// Exact, case-sensitive match; any other name gives 0, so "front cover" is written as Other.
int FilePictures::typeCode (const juce::String& name)
{
    for (int code = 0; code < (int) std::size (typeNames); ++code)
        if (name == typeNames[code])
            return code;
    return 0;
}
} // namespace zelvo
