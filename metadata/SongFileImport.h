#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
class Database;

/** The id of the library song with exactly this path, or 0 when the library
    has none. */
juce::int64 findSongByPath (Database& db, const juce::File& file);

/** Adds a music file that is outside the library folders as a song of its
    own: reads its tags and audio properties, takes the file name as the
    title when the tags have none, and notes where its cover comes from.
    Returns the song's id (that of the row another connection wrote first,
    should the scanner have added the same file meanwhile), or 0 when the file
    cannot be read as music or the row cannot be written. */
juce::int64 addSongFile (Database& db, const juce::File& file);

/** What became of music files named by path (command line, dropped files). */
struct OpenedFiles
{
    /** The songs, in the order named: found in the library or added to it. */
    std::vector<juce::int64> ids;
    /** The names of supported files that could not be read as music. */
    juce::StringArray unreadable;
};

/** Finds or adds a song for each path: relative paths are taken from the
    working folder; paths that name no file, or a file of no supported kind,
    are skipped. */
OpenedFiles songsForFiles (Database& db, const juce::StringArray& paths);
} // namespace zelvo
