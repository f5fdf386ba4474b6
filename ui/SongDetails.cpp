/*
 * Turns a song's stored fields and its loudness figures into label and value rows of text for the
 * song information page. Unknown values become a placeholder such as "-", "Not analysed yet" or
 * "Never" instead of a zero or an empty string. songDetails and loudnessDetails return separate
 * lists, so the caller decides where the loudness rows go.
 */
#include "ui/SongDetails.h"

#include "library/Library.h"
#include "metadata/DsdHeader.h"
#include "ui/CountText.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr const char* notAnalysed = "Not analysed yet";

juce::String formatText (const Song& song)
{
    // The extension without its dot, upper-cased, leads the line: "song.flac" gives "FLAC".
    juce::StringArray parts { juce::File (song.path).getFileExtension().trimCharactersAtStart (".").toUpperCase() };
    // A DSD song keeps the rate of its one-bit stream, which says all its
    // bit rate would.
    const bool dsd = DsdHeader::isDsdRate (song.sampleRate);
    // A PCM rate shows in kHz to one decimal, so 44100 gives "44.1 kHz". A DSD rate gets its name
    // and its rate in MHz instead.
    if (dsd)
        parts.addArray ({ DsdHeader::rateName (song.sampleRate), juce::String (song.sampleRate / 1.0e6, 1) + " MHz" });
    else
        parts.add (juce::String (song.sampleRate / 1000.0, 1) + " kHz");
    // The bit rate is left out when it is unknown (below 1) or when the song is DSD.
    if (song.bitrate >= 1 && ! dsd)
        parts.add (juce::String (song.bitrate) + " kbps");
    // A channel count of 1 reads "mono", and every other count reads "stereo".
    parts.add (song.channels == 1 ? "mono" : "stereo");
    return joinSubtitle (parts);
}

juce::String trackText (const Song& song)
{
    // Track numbers below 1 count as unknown. The disc is added only when it is known, so track 3
    // on disc 2 gives "3 (disc 2)".
    if (song.trackNo < 1)
        return "-";
    juce::String text (song.trackNo);
    if (song.discNo >= 1)
        text << " (disc " << song.discNo << ")";
    return text;
}

juce::String playsText (const Song& song)
{
    juce::String text (song.playCount);
    if (song.skipCount >= 1)
        text << " (" << song.skipCount << " skipped)";
    return text;
}
juce::String signedDb (double dB)
{
    // Rounding to a tenth comes first so that the sign matches the digits shown. For -0.04 the
    // result is -0.0, which compares equal to 0.0, so the text is "0.0 dB" with no minus sign. For
    // 1.26 the text is "+1.3 dB".
    const auto rounded = std::round (dB * 10.0) / 10.0;
    return (rounded > 0.0 ? "+" : "") + juce::String (rounded == 0.0 ? 0.0 : rounded, 1) + " dB";
}

juce::String gainText (const LoudnessLevelling::Gain& gain, bool levellingOn)
{
    if (! levellingOn)
        return "Off";
    // The notes go in brackets after the figure, so a song that has been measured might read "+2.0
    // dB (album, from the file's tags)".
    juce::StringArray notes;
    if (! gain.levelled)
        notes.add ("pre-amp only, not measured yet");
    else
    {
        notes.add (gain.album ? "album" : "track");
        if (gain.fromTags)
            notes.add ("from the file's tags");
    }
    if (gain.peakLimited)
        notes.add ("held down by peak protection");
    return signedDb (gain.dB) + " (" + notes.joinIntoString (", ") + ")";
}
} // namespace

std::vector<SongDetail> loudnessDetails (const std::optional<SongLoudnessTable::Figures>& figures,
                                         const LoudnessLevelling::Gain& gain, bool levellingOn)
{
    // A pointer to a member of Figures lets one body format each optional figure. No figures at
    // all means the song is not measured yet. A missing single figure shows "-", and any other
    // value shows one decimal and its unit.
    const auto figure = [&] (std::optional<double> SongLoudnessTable::Figures::*field, const char* unit)
    {
        if (! figures)
            return juce::String ("Not measured yet");
        const auto value = (*figures).*field;
        return value ? juce::String (*value, 1) + " " + unit : juce::String ("-");
    };
    return {
        { "Loudness", figure (&SongLoudnessTable::Figures::integrated, "LUFS") },
        { "Range", figure (&SongLoudnessTable::Figures::range, "LU") },
        { "True peak", figure (&SongLoudnessTable::Figures::truePeak, "dBTP") },
        { "Gain", gainText (gain, levellingOn) },
    };
}

std::vector<SongDetail> songDetails (const Song& song)
{
    // BPM shows two decimals only when it is positive. The key shows its root and scale only when
    // a root is known.
    return {
        { "BPM", song.bpm > 0.0 ? juce::String (song.bpm, 2) : juce::String (notAnalysed) },
        { "Key", song.keyRoot.isNotEmpty() ? song.keyRoot + " " + song.keyScale : juce::String (notAnalysed) },
        { "Length", Library::formatDuration (song.duration) },
        { "Genre", song.genre.isNotEmpty() ? song.genre : juce::String ("-") },
        { "Track", trackText (song) },
        { "Format", formatText (song) },
        { "File size", juce::File::descriptionOfSizeInBytes (song.fileSize) },
        { "Plays", playsText (song) },
        { "Last played", song.lastPlayed > 0 ? juce::Time (song.lastPlayed).formatted ("%d %b %Y, %H:%M") : juce::String ("Never") },
        { "Added", song.addedAt > 0 ? juce::Time (song.addedAt).formatted ("%d %b %Y") : juce::String ("-") },
        { "Location", song.path },
    };
}
} // namespace zelvo
