#pragma once

#include "metadata/Tags.h"

#include <functional>
#include <vector>

namespace zelvo
{
class ArtworkCache;
class AudioEngine;
class Library;

/** What writing a song's tags does to the pictures in its file. */
struct PictureChange
{
    enum class Action
    {
        keep,    // nothing is written
        replace, // the picture replaces every embedded picture
        remove   // every embedded picture is removed
    };

    Action action = Action::keep;
    EmbeddedPicture picture;

    static PictureChange keep() { return {}; }
    static PictureChange replaceWith (EmbeddedPicture newPicture) { return { Action::replace, std::move (newPicture) }; }
    static PictureChange removeAll() { return { Action::remove, {} }; }
};

/** Writes tags and covers into the files of library songs and brings the
    library and the artwork cache in line with what the files then hold. The
    file being played is let go while it is written and resumes where it was.
    Message thread only. */
class SongFileWriter
{
public:
    using SongId = juce::int64;

    SongFileWriter (Library& library, ArtworkCache& artwork, AudioEngine& engine, std::function<SongId()> currentSong);

    /** Embeds the picture in each song's file; returns how many files were written. */
    int setArtworkForSongs (const std::vector<SongId>& ids, const EmbeddedPicture& picture);

    /** Writes tags (then the picture change) into the song's file and updates
        the library; true when every write succeeded. */
    bool writeTags (SongId id, const SongTags& tags, const PictureChange& picture);

    /** Forgets the cover found or chosen online for the song; the audio file is not touched. */
    void removeArtwork (SongId id);

private:
    Library& library;
    ArtworkCache& artwork;
    AudioEngine& engine;
    const std::function<SongId()> currentSong;
};
} // namespace zelvo
