#pragma once

#include "library/GainTags.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace TagLib
{
class File;
class PropertyMap;
}

namespace zelvo::GainTagReading
{
/** The gains a file's tags ask for: REPLAYGAIN_TRACK_GAIN/PEAK and
    REPLAYGAIN_ALBUM_GAIN/PEAK (however the format stores them: Vorbis
    comments, APE, ID3v2 TXXX, MP4 freeform), and Opus's R128_TRACK_GAIN and
    R128_ALBUM_GAIN, which win over the others when both are there. A value
    that is not a believable gain or peak is left out, with a warning that
    names the tag, the value and `file`. */
GainTags fromProperties (const TagLib::PropertyMap& properties, const juce::File& file);

/** As fromProperties(), with the MP4 freeform atoms that TagLib's
    properties leave out because of their letter case
    ("----:com.apple.iTunes:replaygain_track_gain"). */
GainTags fromFile (TagLib::File& opened, const TagLib::PropertyMap& properties, const juce::File& file);

/** "-6.54 dB", "+2 LU" or "3.1": dB within what any song needs; none
    otherwise. */
std::optional<double> parseGain (const juce::String& text);

/** A sample peak, 1 being full scale; none when negative, far beyond full
    scale or not a number. */
std::optional<double> parsePeak (const juce::String& text);

/** An Opus R128 gain (whole 1/256 dB steps towards -23 LUFS) as a gain
    towards -18 LUFS; none when not a 16-bit whole number. */
std::optional<double> parseR128 (const juce::String& text);
} // namespace zelvo::GainTagReading
