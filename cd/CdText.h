#pragma once

#include <juce_core/juce_core.h>
#include <map>

namespace zelvo
{
/** Titles and performers a disc carries, by track number; track 0 is the
    disc itself. */
struct CdText
{
    std::map<int, juce::String> titles;
    std::map<int, juce::String> performers;

    bool isEmpty() const noexcept { return titles.empty() && performers.empty(); }
    juce::String title (int track) const;
    juce::String performer (int track) const;
};

/** Reads titles and performers from CD-Text as a drive returns it: a 4-byte
    header whose first two bytes give the data length (big-endian, not
    counting themselves), then 18-byte packs. Only block 0 and single-byte
    text are read; anything malformed is skipped. Never reads past `size`. */
CdText parseCdTextPacks (const juce::uint8* data, size_t size);
} // namespace zelvo
