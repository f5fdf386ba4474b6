/*
 * Parses CD-Text block 0 into per-track title and performer maps. parseCdTextPacks walks the reply
 * in 18-byte steps and hands single-byte packs of the two text types to takePack, each type with
 * its own Running buffer. takePack appends a pack's 12 text bytes to that buffer, so a string
 * split over several packs is joined. A zero byte ends a string and moves on to the next track.
 * title and performer look up the resulting maps and give an empty string for a track they lack.
 */
#include "cd/CdText.h"

namespace zelvo
{
namespace
{
juce::String lookUp (const std::map<int, juce::String>& texts, int track)
{
    const auto it = texts.find (track);
    return it != texts.end() ? it->second : juce::String();
}

constexpr size_t packSize = 18;
constexpr size_t headerSize = 4;
constexpr size_t smallestUsefulReply = 22; // header and one pack

// Each pack type keeps its own running string and track number, since the
// packs of titles and of performers interleave freely.
struct Running
{
    std::string text;
    int track = 0;
};

void takePack (const juce::uint8* pack, Running& running, std::map<int, juce::String>& texts)
{
    // Only a pack that starts a fresh string takes its track from byte 1 (low 7 bits); a pack
    // continuing the previous string keeps the running number.
    if (running.text.empty())
        running.track = pack[1] & 0x7f;

    for (size_t i = 4; i < 16; ++i)
    {
        const auto byte = pack[i];
        if (byte != 0)
        {
            running.text.push_back ((char) byte);
            continue;
        }
        // A lone tab stands for the previous track's text; it is copied when track - 1 has a value
        // and otherwise dropped.
        if (running.text == "\t")
        {
            const auto previous = texts.find (running.track - 1);
            if (previous != texts.end())
                texts[running.track] = previous->second;
        }
        else
        {
            // Latin-1: every byte is the character with that code.
            juce::String value;
            for (const auto c : running.text)
                value += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
            value = value.trim();
            // Strings that are empty after trimming are not stored, so lookUp returns an empty
            // string for them.
            if (value.isNotEmpty())
                texts[running.track] = value;
        }
        running.text.clear();
        // Each terminator advances the track, so one pack at track 3 holding "A\0B\0" sets track 3
        // to "A" and track 4 to "B".
        ++running.track;
    }
}
} // namespace

juce::String CdText::title (int track) const { return lookUp (titles, track); }
juce::String CdText::performer (int track) const { return lookUp (performers, track); }

CdText parseCdTextPacks (const juce::uint8* data, size_t size)
{
    CdText result;
    if (data == nullptr || size < smallestUsefulReply)
        return result;

    // The header's length excludes its own two bytes, hence + 2; min keeps a header that claims
    // more than size inside the buffer. For example, length 38 gives 40 bytes: the header plus two
    // packs.
    const size_t length = std::min (size, (size_t) ((data[0] << 8) | data[1]) + 2);
    Running titles, performers;
    // Only whole packs are read; a trailing partial pack is ignored.
    for (size_t offset = headerSize; offset + packSize <= length; offset += packSize)
    {
        const auto* pack = data + offset;
        const int type = pack[0];
        const int block = (pack[3] >> 4) & 0x07;
        const bool doubleByte = (pack[3] & 0x80) != 0;
        if (block != 0 || doubleByte)
            continue;
        if (type == 0x80)
            takePack (pack, titles, result.titles);
        else if (type == 0x81)
            takePack (pack, performers, result.performers);
    }
    return result;
}
} // namespace zelvo
