#pragma once

#include "library/Song.h"

#include <vector>

namespace zelvo
{
/** The songs as an extended M3U text: "#EXTM3U", then per song an "#EXTINF"
    line and its full path, each line ending in a line feed. */
juce::String m3uText (const std::vector<Song>& songs);

/** Writes text as UTF-8 without a byte-order mark, replacing the file only
    once everything was written; false when it could not be. */
bool replaceFileWithText (const juce::File& file, const juce::String& text);

/** The files an M3U or M3U8 playlist lists, in order: comment and empty
    lines are skipped, relative paths are resolved against the playlist's
    folder. An unreadable file lists nothing. */
juce::Array<juce::File> m3uEntries (const juce::File& playlistFile);
} // namespace zelvo
