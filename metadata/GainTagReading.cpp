/*
 * Turns ReplayGain and R128 tag text into gains and peaks that can be believed. Each tag goes
 * through read(), which takes the first value under its key and hands it to a parser. Every parser
 * calls wholeNumber() first and then applies its own range. fromProperties() reads the ReplayGain
 * keys and lets R128 keys overwrite the gains. fromFile() first copies MP4 freeform atoms into a
 * copy of the properties under upper-case names.
 */
#include "metadata/GainTagReading.h"

#include "core/Log.h"
#include "metadata/TagLibConversions.h"

#include <mp4file.h>
#include <tpropertymap.h>

#include <cmath>
#include <cstdlib>

namespace zelvo::GainTagReading
{
namespace
{
// No song needs more to reach the reference; beyond it a tag is broken or
// hostile, and playing it would be deafening.
constexpr double largestGain = 51.0;
// Far over full scale, past anything a decoder's overshoot gives.
constexpr double largestPeak = 10.0;
// R128 gains are towards -23 LUFS; ours are towards -18.
constexpr double r128Offset = 5.0;
// Longer text is refused without being parsed, and a warning quotes at most this many characters
// of it.
constexpr int longestText = 64;

// Accepts only sign, digit, point and exponent characters with at least one digit, and only when
// strtod consumes all of it: "1e3" gives 1000, while "1-2" passes the character test but strtod
// stops after the 1, so it is refused. "1e999" overflows to infinity and is refused too.
std::optional<double> wholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || trimmed.length() > longestText
        || ! trimmed.containsOnly ("+-.0123456789eE") || ! trimmed.containsAnyOf ("0123456789"))
        return std::nullopt;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// An empty first value gives nothing without a word; a value the parser refuses gives nothing and
// a warning.
std::optional<double> read (const TagLib::PropertyMap& properties, const char* key, const juce::File& file,
                            std::optional<double> (*parse) (const juce::String&))
{
    const auto text = firstValue (properties, key);
    if (text.isEmpty())
        return std::nullopt;
    const auto value = parse (text);
    if (! value)
        Log::warning ("tags", juce::String ("Ignored ") + key + " \"" + text.substring (0, longestText)
                                  + "\" (not a believable value) in " + file.getFullPathName());
    return value;
}
} // namespace

std::optional<double> parseGain (const juce::String& text)
{
    // Cuts a trailing unit, dB tested before LU, two characters each: "-6.54 dB" becomes "-6.54 ",
    // whose space wholeNumber() trims.
    auto number = text.trim();
    for (const auto* unit : { "dB", "LU" })
        if (number.endsWithIgnoreCase (unit))
            number = number.dropLastCharacters (2);
    const auto gain = wholeNumber (number);
    if (! gain || std::abs (*gain) > largestGain)
        return std::nullopt;
    return gain;
}

std::optional<double> parsePeak (const juce::String& text)
{
    const auto peak = wholeNumber (text);
    // Zero is accepted; only values below zero or above ten times full scale are refused.
    if (! peak || *peak < 0.0 || *peak > largestPeak)
        return std::nullopt;
    return peak;
}

std::optional<double> parseR128 (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto steps = wholeNumber (trimmed);
    // Steps must be whole: any point or exponent refuses the text, and the range is a signed
    // 16-bit value's. Example: "-1280" is -5 dB towards -23 LUFS, so 0 dB here.
    if (! steps || trimmed.containsAnyOf (".eE") || *steps < -32768.0 || *steps > 32767.0)
        return std::nullopt;
    const double gain = *steps / 256.0 + r128Offset;
    // 32767 steps would be about 133 dB, so the same ceiling as parseGain() applies.
    if (std::abs (gain) > largestGain)
        return std::nullopt;
    return gain;
}

GainTags fromProperties (const TagLib::PropertyMap& properties, const juce::File& file)
{
    GainTags gain;
    // Each key is read on its own, so a file may end up with a track gain but no album gain, or a
    // peak without its gain.
    gain.trackGain = read (properties, "REPLAYGAIN_TRACK_GAIN", file, parseGain);
    gain.trackPeak = read (properties, "REPLAYGAIN_TRACK_PEAK", file, parsePeak);
    gain.albumGain = read (properties, "REPLAYGAIN_ALBUM_GAIN", file, parseGain);
    gain.albumPeak = read (properties, "REPLAYGAIN_ALBUM_PEAK", file, parsePeak);

    // An R128 value that parses replaces the ReplayGain gain; one that is refused leaves the
    // ReplayGain gain in place.
    if (const auto track = read (properties, "R128_TRACK_GAIN", file, parseR128))
        gain.trackGain = track;
    if (const auto album = read (properties, "R128_ALBUM_GAIN", file, parseR128))
        gain.albumGain = album;
    return gain;
}
GainTags fromFile (TagLib::File& opened, const TagLib::PropertyMap& properties, const juce::File& file)
{
    // Any file that is not MP4, and an MP4 file without a tag, uses the properties as given.
    auto* mp4 = dynamic_cast<TagLib::MP4::File*> (&opened);
    if (mp4 == nullptr || mp4->tag() == nullptr)
        return fromProperties (properties, file);

    const juce::String freeform ("----:com.apple.iTunes:");
    // A copy, so the caller's map is left unchanged.
    auto withFreeform = properties;
    for (const auto& [key, item] : mp4->tag()->itemMap())
    {
        const auto name = fromTagLib (key);
        // The prefix is matched regardless of case and the rest is upper-cased, so
        // "----:com.apple.iTunes:replaygain_track_gain" becomes REPLAYGAIN_TRACK_GAIN. Atoms
        // without string values are passed over, and a value already under that key is replaced.
        if (name.startsWithIgnoreCase (freeform) && ! item.toStringList().isEmpty())
        {
            const auto property = name.substring (freeform.length()).toUpperCase();
            if (property.startsWith ("REPLAYGAIN_"))
                withFreeform.replace (toTagLib (property), item.toStringList());
        }
    }
    return fromProperties (withFreeform, file);
}
} // namespace zelvo::GainTagReading
