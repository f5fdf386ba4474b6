#pragma once

#include "cd/ImportJob.h"

namespace zelvo
{
/** Folder and file names for imported tracks: safe on every file system the
    files may end up on, never empty, and short enough for the whole path. */
namespace importNames
{
/** Cleans one part of a path: separators and reserved characters replaced
    or removed, cut to `limit` characters (counted in UTF-16 units), no
    trailing dots or blanks, reserved device names suffixed with "_", and
    `fallback` when nothing is left. Also kept within what a Linux file name
    can hold in UTF-8, with room for the file extension. */
juce::String clean (const juce::String& text, const juce::String& fallback, int limit);

/** folder / album artist / album. */
juce::File albumFolder (const ImportJob& job);
/** The name a track is written to, before any "(2)" that an existing file asks for. */
juce::File trackFile (const ImportJob& job, const juce::File& albumFolder, const ImportJob::Track& track);
/** `target`, or the first "name (n).ext" from n = 2 that does not exist. */
juce::File freeName (const juce::File& target);

/** Moves `from` to `to` unless something already is at `to`, in one step
    that cannot replace a file another program puts there meanwhile. */
bool moveWithoutReplacing (const juce::File& from, const juce::File& to);

int utf16Length (const juce::String& text);
} // namespace importNames
} // namespace zelvo
