#pragma once

#include "library/TagFields.h"

#include <optional>

namespace zelvo
{
/** Tags and audio properties of one music file, as read from it or to be
    written to it, with what only the file knows besides the song's fields. */
struct SongTags : TagFields
{
    juce::String comment;
    juce::String lyrics;  // read only when asked for; never written
    bool hasPicture = false;
};

/** An encoded image embedded in a music file, with the MIME type stored beside it. */
struct EmbeddedPicture
{
    juce::MemoryBlock data;
    juce::String mimeType;
};

/** True for the music file types the library takes (AudioFileTypes), judged
    by the lower-cased extension alone. */
bool isSupportedAudioFile (const juce::File& file);

/** Whether tags and pictures can be written into the file (its type, and
    what its container is); a file whose tags are only read says so with
    cannotWriteTagsMessage(), e.g. "ZELVO can't write tags into .mka files yet". */
bool canWriteTags (const juce::File& file);
juce::String cannotWriteTagsMessage (const juce::File& file);

/** Fills `tags` from the file: the first value of each text property, the
    year from DATE, track and disc numbers before any "/", the audio
    properties and whether a picture is embedded. Returns false, leaving `tags`
    as it was, when the file cannot be opened as music or states a channel
    count or sample rate no music file has (AudioHeaderLimits). The duration
    is never more than the file's bytes can hold. Bounded in time and memory
    whatever the file's size (BoundedFileStream). */
bool readTags (const juce::File& file, SongTags& tags, bool withLyrics = false);

/** Writes the text fields, year, track and disc number into the file, leaving
    every other property alone; an empty text or a number of 0 removes the
    property. Returns whether the file was saved. */
bool writeTags (const juce::File& file, const SongTags& tags);

/** The file's front cover, else its first picture; nothing when it has no
    picture with data or cannot be opened. Pictures larger than
    FilePictures::largestPicture are passed over. */
std::optional<EmbeddedPicture> readEmbeddedPicture (const juce::File& file);

/** Replaces every picture in the file with `picture` as its only front cover,
    or removes them all when `picture` is empty. Returns whether the file was saved. */
bool writeEmbeddedPicture (const juce::File& file, const std::optional<EmbeddedPicture>& picture);

/** The first ID3v2 synchronised-lyrics frame of an MP3 file that is timed in
    milliseconds, as LRC text ("[mm:ss.xx]line" per entry); empty when there is none. */
juce::String readSyncedLyrics (const juce::File& file);
} // namespace zelvo
