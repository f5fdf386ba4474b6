/*
 * Turns a song into a playback gain. trackFigure and albumFigure each find a gain to the chosen
 * reference, either from the file's gain tags (rebased from -18 LUFS) or from loudness measured
 * into the library database. gainFor picks album or track by mode, adds the pre-amp and caps the
 * result under the peak ceiling. playsInAlbumOrder tells gainFor's caller whether the queue's
 * neighbours make the song part of an album played in order.
 */
#include "playback/LoudnessLevelling.h"

#include "analysis/GatingHistogram.h"
#include "library/SongLoudnessTable.h"
#include "playback/AlbumOrder.h"
#include "playback/PlayQueue.h"

#include <cmath>

namespace zelvo
{
namespace
{
// Gain tags take songs to -18 LUFS.
constexpr double tagReference = -18.0;

std::optional<double> peakInDb (std::optional<double> linear)
{
    // Peaks in tags are linear; a missing, zero or negative one gives no peak, so peak protection
    // cannot apply.
    if (! linear || *linear <= 0.0)
        return std::nullopt;
    return 20.0 * std::log10 (*linear);
}

double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

LoudnessLevelling::LoudnessLevelling (Database& libraryDatabase, AlbumSongs albumSongs)
    : db (libraryDatabase), songsOfAlbum (std::move (albumSongs))
{
}

void LoudnessLevelling::setChoices (const Choices& choices)
{
    chosen = choices;
    // A non-finite reference becomes -18 and a non-finite pre-amp 0 before limiting; a pre-amp of
    // 9 is stored as 6.
    chosen.reference = juce::jlimit (minReference, maxReference, finiteOr (choices.reference, -18.0));
    chosen.preamp = juce::jlimit (minPreamp, maxPreamp, finiteOr (choices.preamp, 0.0));
}

std::optional<LoudnessLevelling::Figure> LoudnessLevelling::trackFigure (const Song& song) const
{
    if (chosen.preferTags && song.gain.trackGain)
        return Figure { *song.gain.trackGain + chosen.reference - tagReference, peakInDb (song.gain.trackPeak), true };

    const auto measured = SongLoudnessTable (db).current (song.id);
    if (measured && measured->integrated)
        return Figure { chosen.reference - *measured->integrated, measured->truePeak, false };

    // Tags not preferred are still better than nothing.
    if (song.gain.trackGain)
        return Figure { *song.gain.trackGain + chosen.reference - tagReference, peakInDb (song.gain.trackPeak), true };
    return std::nullopt;
}

std::optional<LoudnessLevelling::Figure> LoudnessLevelling::albumFigure (const Song& song) const
{
    if (chosen.preferTags && song.gain.albumGain)
        return Figure { *song.gain.albumGain + chosen.reference - tagReference, peakInDb (song.gain.albumPeak), true };

    // Gated over every block of every song, once all of them are measured.
    // Songs without an album name are no album together.
    const auto songs = songsOfAlbum && song.album.isNotEmpty() ? songsOfAlbum (song) : std::vector<Song> {};
    std::vector<juce::int64> ids;
    for (const auto& s : songs)
        ids.push_back (s.id);
    if (! ids.empty())
    {
        GatingHistogram together;
        std::optional<double> peak;
        bool complete = true;
        for (const auto& figures : SongLoudnessTable (db).current (ids))
        {
            const auto blocks = figures ? GatingHistogram::fromBytes (figures->gatingBlocks) : std::nullopt;
            // One missing measurement or unreadable block data abandons the measured album figure,
            // and the album tags are tried instead.
            if (! figures || ! blocks)
            {
                complete = false;
                break;
            }
            together.add (*blocks);
            if (figures->truePeak)
                peak = std::max (peak.value_or (figures->truePeak.value()), *figures->truePeak);
        }
        if (complete)
            if (const auto loudness = together.integratedLoudness())
                return Figure { chosen.reference - *loudness, peak, false };
    }

    if (song.gain.albumGain)
        return Figure { *song.gain.albumGain + chosen.reference - tagReference, peakInDb (song.gain.albumPeak), true };
    return std::nullopt;
}

LoudnessLevelling::Gain LoudnessLevelling::gainFor (const Song& song, bool albumInOrder) const
{
    Gain gain;
    if (chosen.mode == Mode::off)
        return gain;

    const bool wantAlbum = chosen.mode == Mode::album || (chosen.mode == Mode::automatic && albumInOrder);
    auto figure = wantAlbum ? albumFigure (song) : std::nullopt;
    // album is set only when an album figure was found; a fallback to the track leaves it false.
    gain.album = figure.has_value();
    if (! figure)
        figure = trackFigure (song);

    // The pre-amp applies even when no figure exists, in which case levelled stays false.
    gain.dB = chosen.preamp;
    if (! figure)
        return gain;

    gain.levelled = true;
    gain.fromTags = figure->fromTags;
    gain.dB += figure->gain;
    // With +5 dB of gain and a -3 dBTP peak the result would reach +2, above -1, so the gain is
    // cut to -1 - (-3) = 2 dB.
    if (chosen.peakProtection && figure->peak && gain.dB + *figure->peak > peakCeiling)
    {
        gain.dB = peakCeiling - *figure->peak;
        gain.peakLimited = true;
    }
    return gain;
}

float LoudnessLevelling::levelFor (const Song& song, bool albumInOrder) const
{
    // Converts dB to a factor: -6 dB gives about 0.501.
    return (float) std::pow (10.0, gainFor (song, albumInOrder).dB / 20.0);
}

bool LoudnessLevelling::playsInAlbumOrder (const Song& song, const PlayQueue& queue,
                                           const std::function<std::optional<Song> (juce::int64)>& lookup)
{
    const auto& items = queue.items();
    const int i = queue.currentIndex();
    // Only an unshuffled queue whose current item is this very song can count as album order.
    if (queue.isShuffled() || i < 0 || i >= (int) items.size() || items[(size_t) i] != song.id)
        return false;

    // Neighbours outside the queue or failing lookup count as absent.
    const auto at = [&] (int k) { return k >= 0 && k < (int) items.size() ? lookup (items[(size_t) k]) : std::nullopt; };
    const auto before = at (i - 1);
    const auto after = at (i + 1);
    return (before && AlbumOrder::followsOnTheAlbum (*before, song))
        || (after && AlbumOrder::followsOnTheAlbum (song, *after));
}

juce::String LoudnessLevelling::modeText (Mode mode)
{
    switch (mode)
    {
        case Mode::off: return "off";
        case Mode::track: return "track";
        case Mode::album: return "album";
        case Mode::automatic: return "auto";
    }
    // Reached only for a value outside the listed modes.
    return "auto";
}

LoudnessLevelling::Mode LoudnessLevelling::modeFromText (const juce::String& text)
{
    // automatic is not tried: "auto" and any unrecognised text both give automatic.
    for (const auto mode : { Mode::off, Mode::track, Mode::album })
        if (text == modeText (mode))
            return mode;
    return Mode::automatic;
}
} // namespace zelvo
