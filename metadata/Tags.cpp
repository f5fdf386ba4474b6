/*
 * Reads and writes the tags, audio properties, pictures and synced lyrics of music files. Files
 * whose container only FFmpeg reads go to ContainerTags; the rest open as a TagFile, bounded for
 * reading and whole for writing, and move between TagLib's property map and SongTags. Reading
 * fills a copy that is assigned only on success, and audio properties are checked for plausibility
 * and capped at what the file's size could play. Writers first check canWriteTags and log why not,
 * and every opening function turns any exception into a failure result.
 */
#include "metadata/Tags.h"

#include "core/Log.h"
#include "metadata/AdtsProperties.h"
#include "metadata/AlacDescription.h"
#include "metadata/AudioFileTypes.h"
#include "metadata/AudioHeaderLimits.h"
#include "metadata/ContainerTags.h"
#include "metadata/DsdFile.h"
#include "metadata/BoundedFileStream.h"
#include "metadata/FilePictures.h"
#include "metadata/FlacStreamEnd.h"
#include "metadata/GainTagReading.h"
#include "metadata/MpegLengthEstimate.h"
#include "metadata/OggFlacComment.h"
#include "metadata/OggStreamEnd.h"
#include "metadata/TagFile.h"
#include "metadata/TagLibConversions.h"
#include "metadata/TagLibSetup.h"
#include "metadata/TakFile.h"

#include <aifffile.h>
#include <flacfile.h>
#include <id3v2framefactory.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <oggflacfile.h>
#include <wavfile.h>
#include <synchronizedlyricsframe.h>
#include <tpropertymap.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvo
{
namespace
{
bool hasExtension (const juce::File& file, const char* extension)
{
    return file.getFileExtension().toLowerCase() == extension;
}

// Leading decimal digits of the text; no digits, or a number too large for
// an int, gives 0.
int leadingNumber (const juce::String& text)
{
    // Works in long long so the check against int's maximum comes before any overflow: "2023"
    // gives 2023, while "-3", "" and anything past 2147483647 give 0.
    long long value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        value = value * 10 + (*p - '0');
        if (value > std::numeric_limits<int>::max())
            return 0;
    }
    return (int) value;
}

int numberBeforeSlash (const juce::String& text)
{
    // Only the trimmed part before the first "/" counts: "03/12" gives 3 and " 7 / 12" gives 7.
    return leadingNumber (text.upToFirstOccurrenceOf ("/", false, false).trim());
}

// The longest the file's bytes can play; see AudioHeaderLimits.
double longestDuration (TagLib::File& file, const juce::File& path, int channels, int sampleRate)
{
    const auto size = path.getSize();
    int pcmBits = 0;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*> (&file); wav != nullptr && wav->audioProperties() != nullptr)
        pcmBits = wav->audioProperties()->bitsPerSample();
    else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*> (&file); aiff != nullptr && aiff->audioProperties() != nullptr)
        pcmBits = aiff->audioProperties()->bitsPerSample();

    // Uncompressed WAV and AIFF use their exact bit rate, bits per sample times channels times
    // sample rate: 16 × 2 × 44100 = 1,411,200 bits per second for CD audio.
    if (pcmBits > 0 && channels > 0 && sampleRate > 0)
        return AudioHeaderLimits::maxSeconds (size, (double) pcmBits * channels * sampleRate);
    // MPEG files use the lowest MP3 bit rate and other types the lowest compressed one, so the
    // bound is the longest any stream of this many bytes could last.
    if (dynamic_cast<TagLib::MPEG::File*> (&file) != nullptr)
        return AudioHeaderLimits::maxSeconds (size, AudioHeaderLimits::mp3LowestBitRate);

    auto longest = AudioHeaderLimits::maxSeconds (size, AudioHeaderLimits::compressedLowestBitRate);
    // A FLAC stream's stated total frames, divided by the sample rate, can only lower the bound.
    if (dynamic_cast<TagLib::FLAC::File*> (&file) != nullptr && sampleRate > 0)
        if (const auto frames = FlacStreamEnd::totalFrames (path))
            longest = std::min (longest, (double) *frames / sampleRate);
    return longest;
}

// False when the file states a format no music file has.
bool readAudioProperties (TagLib::File& file, const juce::File& path, SongTags& tags)
{
    // A DSD song keeps the rate of its one-bit stream, which the format line
    // shows; its header was checked when the file was opened.
    if (auto* dsd = dynamic_cast<DsdFile*> (&file))
    {
        const auto& header = dsd->header();
        tags.duration = header.seconds();
        tags.sampleRate = header.dsdRate;
        tags.channels = header.channels;
        // One bit per sample per channel: 2,822,400 Hz × 2 channels / 1000 gives 5645 kbps.
        tags.bitrate = (int) std::lround ((double) header.dsdRate * header.channels / 1000.0);
        return true;
    }

    // The stream info was checked, and its count cut to the file, on opening.
    if (auto* tak = dynamic_cast<TakFile*> (&file))
    {
        const auto& header = tak->header();
        tags.duration = header.seconds();
        tags.sampleRate = header.sampleRate;
        tags.channels = header.channels;
        // The whole file's bits over the duration, in kbit/s: 30,000,000 bytes over 200 s give
        // 1200. A zero duration gives 0.
        tags.bitrate = tags.duration > 0 ? (int) std::lround ((double) path.getSize() * 8.0 / tags.duration / 1000.0) : 0;
        return true;
    }

    const auto* properties = file.audioProperties();
    // Having no audio properties is not a failure; these fields then keep the values the caller
    // passed in.
    if (properties == nullptr)
        return true;

    // The base class knows only whole seconds for property types it does not know.
    const auto* adts = dynamic_cast<const AdtsProperties*> (properties);
    tags.duration = (adts != nullptr ? adts->lengthInMilliseconds() : properties->lengthInMilliseconds()) / 1000.0;
    tags.sampleRate = properties->sampleRate();
    tags.bitrate = properties->bitrate();
    tags.channels = properties->channels();

    // Encoders that stream Ogg FLAC leave the header's total empty.
    if (dynamic_cast<TagLib::Ogg::FLAC::File*> (&file) != nullptr && tags.duration <= 0 && tags.sampleRate > 0)
    {
        tags.duration = (double) OggStreamEnd::lastGranule (path).value_or (0) / tags.sampleRate;
        if (tags.duration > 0)
            tags.bitrate = (int) std::lround ((double) path.getSize() * 8.0 / tags.duration / 1000.0);
    }

    // An MP4 whose sample rate TagLib left at 0 may be ALAC, and its own description then supplies
    // the rate, channels and bit rate.
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*> (&file); mp4 != nullptr && tags.sampleRate == 0)
        if (const auto alac = AlacDescription::read (*mp4))
        {
            tags.sampleRate = alac->sampleRate;
            tags.channels = alac->channels;
            tags.bitrate = alac->bitrate;
        }

    // Frames with no audio in them: nothing a reader could play.
    if (adts != nullptr && adts->lengthInMilliseconds() <= 0)
        return false;

    // Some types leave a value unknown (0); what is stated must be real.
    if (! AudioHeaderLimits::isPlausible (tags.channels != 0 ? tags.channels : 1,
                                          tags.sampleRate != 0 ? (double) tags.sampleRate : AudioHeaderLimits::minSampleRate))
        return false;

    // MPEG files whose stated length exceeds the bound are re-estimated from their frames; every
    // type is then capped at the bound.
    const auto longest = longestDuration (file, path, tags.channels, tags.sampleRate);
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*> (&file); mpeg != nullptr && tags.duration > longest)
        // A frame count (Xing, VBRI) beyond what the bytes can hold is not
        // believed at all: the frames' own bit rate says more.
        if (const auto estimate = MpegLengthEstimate::fromFrames (path, mpeg->firstFrameOffset()))
            tags.duration = *estimate;
    tags.duration = std::min (tags.duration, longest);
    return true;
}

void setText (TagLib::PropertyMap& properties, const char* key, const juce::String& value)
{
    if (value.isEmpty())
        properties.erase (key);
    else
        properties.replace (key, TagLib::StringList (toTagLib (value)));
}

void setNumber (TagLib::PropertyMap& properties, const char* key, int value)
{
    // Negative numbers, like 0, become empty text and so remove the key.
    setText (properties, key, value > 0 ? juce::String (value) : juce::String());
}

juce::String twoDigits (unsigned int value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

juce::String lrcLines (const TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList& entries)
{
    juce::String text;
    // Each entry becomes "[mm:ss.xx]text": 83456 ms gives minutes 1, seconds 83 % 60 = 23 and
    // hundredths 456 / 10 = 45, so "[01:23.45]". Minutes past 99 keep all their digits.
    for (const auto& entry : entries)
        text << "[" << twoDigits (entry.time / 60000) << ":" << twoDigits (entry.time / 1000 % 60)
             << "." << twoDigits (entry.time % 1000 / 10) << "]" << fromTagLib (entry.text).trim() << "\n";
    return text;
}
} // namespace

bool isSupportedAudioFile (const juce::File& file)
{
    return AudioFileTypes::isSupported (file);
}

namespace
{
// Files whose container only FFmpeg reads: by type, or a WAV grown past
// 4 GB into a 64-bit RIFF.
bool isReadThroughContainer (const juce::File& file)
{
    // The type's tag source decides first; otherwise only a .wav file is looked into for the
    // 64-bit RIFF form.
    const auto* type = AudioFileTypes::find (file);
    if (type != nullptr && type->tags == AudioFileTypes::Tags::container)
        return true;
    return file.hasFileExtension (".wav") && ContainerTags::isRiff64 (file);
}
} // namespace

bool canWriteTags (const juce::File& file)
{
    // All three must allow it: the type's own rule, a container not read only through FFmpeg, and
    // OggFlacComment::endsTheHeaders being false.
    return AudioFileTypes::canWriteTags (file) && ! isReadThroughContainer (file)
        && ! OggFlacComment::endsTheHeaders (file);
}

juce::String cannotWriteTagsMessage (const juce::File& file)
{
    // The two cases the type table cannot know of are tested first, and any other message comes
    // from AudioFileTypes.
    if (file.hasFileExtension (".wav") && ContainerTags::isRiff64 (file))
        return "ZELVO can't write tags into RF64 WAV files yet";
    if (OggFlacComment::endsTheHeaders (file))
        return "ZELVO can't write tags into this Ogg FLAC file yet";
    return AudioFileTypes::cannotWriteMessage (file);
}

bool readTags (const juce::File& file, SongTags& tags, bool withLyrics)
{
    if (isReadThroughContainer (file))
        return ContainerTags::read (file, tags);

    try
    {
        TagFile opened (file, true, TagFile::Access::reading);
        if (! opened.isOpen())
            return false;

        // Fields not set below keep the caller's earlier values, and the caller's tags are
        // replaced only at the end.
        SongTags read = tags;
        if (! readAudioProperties (opened.file(), file, read))
            return false;

        const auto properties = opened.properties();
        read.title = firstValue (properties, "TITLE");
        read.artist = firstValue (properties, "ARTIST");
        read.albumArtist = firstValue (properties, "ALBUMARTIST");
        read.album = firstValue (properties, "ALBUM");
        read.genre = firstValue (properties, "GENRE");
        read.composer = firstValue (properties, "COMPOSER");
        read.comment = firstValue (properties, "COMMENT");
        // Only the first four characters of DATE count, so "2023-05-01" gives 2023.
        read.year = leadingNumber (firstValue (properties, "DATE").substring (0, 4));
        read.trackNo = numberBeforeSlash (firstValue (properties, "TRACKNUMBER"));
        read.discNo = numberBeforeSlash (firstValue (properties, "DISCNUMBER"));
        if (withLyrics)
            read.lyrics = firstValue (properties, "LYRICS");
        read.hasPicture = FilePictures::count (opened.file()) > 0;
        read.gain = GainTagReading::fromFile (opened.file(), properties, file);

        tags = std::move (read);
        return true;
    }
    catch (...)
    {
        // Any exception from TagLib or the helpers counts as an unreadable file.
        return false;
    }
}

bool writeTags (const juce::File& file, const SongTags& tags)
{
    if (! canWriteTags (file))
    {
        Log::warning ("tags", cannotWriteTagsMessage (file));
        return false;
    }

    try
    {
        // Writing opens the whole file without audio properties, which changing tags does not
        // need.
        TagFile opened (file, false);
        if (! opened.isOpen())
            return false;

        // Starting from the file's own map is what keeps every property not set below.
        auto properties = opened.properties();
        setText (properties, "TITLE", tags.title);
        setText (properties, "ARTIST", tags.artist);
        setText (properties, "ALBUMARTIST", tags.albumArtist);
        setText (properties, "ALBUM", tags.album);
        setText (properties, "GENRE", tags.genre);
        setText (properties, "COMPOSER", tags.composer);
        setText (properties, "COMMENT", tags.comment);
        setNumber (properties, "DATE", tags.year);
        setNumber (properties, "TRACKNUMBER", tags.trackNo);
        setNumber (properties, "DISCNUMBER", tags.discNo);

        opened.setProperties (properties);
        return opened.save();
    }
    catch (...)
    {
        return false;
    }
}

std::optional<EmbeddedPicture> readEmbeddedPicture (const juce::File& file)
{
    if (isReadThroughContainer (file))
        return ContainerTags::picture (file);

    try
    {
        TagFile opened (file, false, TagFile::Access::reading);
        if (! opened.isOpen())
            return std::nullopt;

        auto pictures = FilePictures::read (opened.file());
        if (pictures.empty())
            return std::nullopt;

        auto chosen = std::find_if (pictures.begin(), pictures.end(), [] (const auto& entry)
                                    { return entry.pictureType == FilePictures::frontCover; });
        if (chosen == pictures.end())
            chosen = pictures.begin();
        // A chosen picture without data gives nothing, even when another picture has data.
        if (chosen->data.isEmpty())
            return std::nullopt;

        // The bytes are moved out of the list, which is discarded on return.
        return EmbeddedPicture { std::move (chosen->data), chosen->mimeType };
    }
    catch (...)
    {
        return std::nullopt;
    }
}

bool writeEmbeddedPicture (const juce::File& file, const std::optional<EmbeddedPicture>& picture)
{
    if (! canWriteTags (file))
    {
        Log::warning ("tags", cannotWriteTagsMessage (file));
        return false;
    }

    try
    {
        TagFile opened (file, false);
        if (! opened.isOpen())
            return false;

        std::vector<FilePictures::Entry> pictures;
        if (picture.has_value())
            pictures.push_back ({ picture->data, picture->mimeType, {}, FilePictures::frontCover });

        // The file is saved only when replacing the pictures succeeded.
        return FilePictures::replace (opened.file(), pictures) && opened.save();
    }
    catch (...)
    {
        return false;
    }
}

juce::String readSyncedLyrics (const juce::File& file)
{
    // Only files named .mp3, in any letter case, are looked at.
    if (! hasExtension (file, ".mp3"))
        return {};

    try
    {
        // This path builds its MPEG file directly on a BoundedFileStream, so it prepares TagLib
        // itself.
        prepareTagLib();
        BoundedFileStream stream (file);
        // Audio properties are not read, because only the ID3v2 tag is needed.
        TagLib::MPEG::File mpeg (&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (! mpeg.isValid() || ! mpeg.hasID3v2Tag())
            return {};

        for (auto* frame : mpeg.ID3v2Tag()->frameList ("SYLT"))
        {
            const auto* lyrics = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame*> (frame);
            // Frames not parsed as synchronised lyrics are skipped, as are frames timed in
            // anything other than milliseconds.
            if (lyrics == nullptr
                || lyrics->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds)
                continue;

            const auto text = lrcLines (lyrics->synchedText());
            // A frame whose entries produce no text falls through to the next one.
            if (text.isNotEmpty())
                return text;
        }
        return {};
    }
    catch (...)
    {
        return {};
    }
}
} // namespace zelvo
