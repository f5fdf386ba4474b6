/*
 * Computes a disc's MusicBrainz disc id from its table of contents. MusicBrainzDiscTable::of takes
 * the tracks from the first track to the last audio track and shifts their addresses by the
 * lead-in. musicBrainzDiscIdText writes that table as fixed-width hexadecimal, and
 * musicBrainzDiscId hashes it with SHA-1 and Base64-encodes the digest. tocQuery gives the same
 * table for the lookup by table of contents.
 */
#include "cd/MusicBrainzDiscId.h"

#include "cd/Sha1.h"

namespace zelvo
{
namespace
{
constexpr int leadIn = 150;
constexpr int offsetSlots = 99;
} // namespace

MusicBrainzDiscTable MusicBrainzDiscTable::of (const DiscToc& toc)
{
    MusicBrainzDiscTable table;
    const int lastAudio = toc.lastAudioIndex();
    if (lastAudio < 0)
        return table;
    // The range runs from the disc's first track to the last audio track, so a data track after
    // the audio falls outside it and the lead-out is the end of the last audio track.
    table.first = toc.tracks.front().number;
    table.last = toc.tracks[(size_t) lastAudio].number;
    for (const auto& track : toc.tracks)
        if (track.number >= table.first && track.number <= table.last)
            table.offsets.push_back (track.start + leadIn);
    table.leadOut = toc.trackEnd (lastAudio) + leadIn;
    return table;
}

juce::String MusicBrainzDiscTable::tocQuery() const
{
    juce::StringArray parts { juce::String (first), juce::String (last), juce::String (leadOut) };
    for (const auto offset : offsets)
        parts.add (juce::String (offset));
    return parts.joinIntoString ("+");
}

juce::String musicBrainzDiscIdText (const DiscToc& toc)
{
    const auto table = MusicBrainzDiscTable::of (toc);
    if (table.offsets.empty())
        return {};

    auto hex = [] (int value, int digits) { return juce::String::toHexString (value).toUpperCase().paddedLeft ('0', digits); };
    juce::String text = hex (table.first, 2) + hex (table.last, 2) + hex (table.leadOut, 8);
    // The text has 2 + 2 + 8 + 99 × 8 = 804 characters; unused slots are zero, and any offsets
    // beyond 99 are left out.
    for (int i = 0; i < offsetSlots; ++i)
        text += hex (i < (int) table.offsets.size() ? table.offsets[(size_t) i] : 0, 8);
    return text;
}

juce::String musicBrainzDiscId (const DiscToc& toc)
{
    const auto text = musicBrainzDiscIdText (toc);
    if (text.isEmpty())
        return {};
    const auto utf8 = text.toStdString();
    const auto digest = Sha1::of (utf8.data(), utf8.size());
    // A 20-byte digest makes 28 Base64 characters ending in one "=", which becomes "-".
    return juce::Base64::toBase64 (digest.data(), digest.size())
        .replaceCharacter ('+', '.')
        .replaceCharacter ('/', '_')
        .replaceCharacter ('=', '-');
}
} // namespace zelvo
