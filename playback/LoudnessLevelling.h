#pragma once

#include "library/Song.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace zelvo
{
class Database;
class PlayQueue;

/** How loud each song is played so that songs sound equally loud: the gain
    for a song from its file's gain tags or its measured loudness, the
    listener's choices, and whether it plays as part of its album. Message
    thread only; it reads the library's figures on the library's connection. */
class LoudnessLevelling
{
public:
    enum class Mode
    {
        off,
        track,
        album,
        automatic  // album gain while an album plays in order, track gain otherwise
    };

    struct Choices
    {
        Mode mode = Mode::automatic;
        double reference = -18.0;  // LUFS
        double preamp = 0.0;       // dB, -6 ... +6
        bool preferTags = true;
        bool peakProtection = true;
    };

    static constexpr double minPreamp = -6.0;
    static constexpr double maxPreamp = 6.0;
    static constexpr double minReference = -30.0;
    static constexpr double maxReference = -5.0;
    // The highest true peak the gain may lift a song to.
    static constexpr double peakCeiling = -1.0;

    /** The songs of a song's album, itself included. */
    using AlbumSongs = std::function<std::vector<Song> (const Song&)>;

    LoudnessLevelling (Database& libraryDatabase, AlbumSongs albumSongs);

    void setChoices (const Choices& choices);
    const Choices& choices() const noexcept { return chosen; }

    /** What the gain for a song is made of. */
    struct Gain
    {
        double dB = 0.0;            // all of it, pre-amp and peak protection included
        bool levelled = false;      // false: the song had no figure (the pre-amp alone), or levelling is off
        bool album = false;         // the album's figure was used
        bool fromTags = false;      // the file's gain tags gave it
        bool peakLimited = false;   // peak protection lowered it
    };

    /** The gain for `song`; `albumInOrder` says whether it plays next to
        its album's neighbour in album order. */
    Gain gainFor (const Song& song, bool albumInOrder) const;

    /** gainFor() as a linear factor. */
    float levelFor (const Song& song, bool albumInOrder) const;

    /** Whether the queue plays `song` next to a neighbour on its album in
        album order (and not shuffled). */
    static bool playsInAlbumOrder (const Song& song, const PlayQueue& queue,
                                   const std::function<std::optional<Song> (juce::int64)>& lookup);

    static juce::String modeText (Mode mode);
    static Mode modeFromText (const juce::String& text);

private:
    struct Figure
    {
        double gain = 0.0;                // dB to the reference
        std::optional<double> peak;       // dBTP (or sample peak in dBFS from tags)
        bool fromTags = false;
    };

    std::optional<Figure> trackFigure (const Song& song) const;
    std::optional<Figure> albumFigure (const Song& song) const;

    Database& db;
    AlbumSongs songsOfAlbum;
    Choices chosen;
};
} // namespace zelvo
