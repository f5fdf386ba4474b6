#include "library/M3uPlaylist.h"

namespace zelvo
{
namespace
{
bool hasLineBreak (const juce::String& s)
{
    return s.containsAnyOf ("\r\n");
}

// A line break inside a tag would end the #EXTINF line early and turn the
// rest of the tag into a line that reads back as a path.
juce::String singleLine (const juce::String& s)
{
    return s.replaceCharacters ("\r\n", "  ");
}
} // namespace

juce::String m3uText (const std::vector<Song>& songs)
{
    juce::String text ("#EXTM3U\n");

    for (const auto& song : songs)
    {
        // A path with a line break cannot be written as one M3U line.
        if (hasLineBreak (song.path))
            continue;

        const auto seconds = (juce::int64) song.duration;
        const auto artist = song.artist.isEmpty() ? juce::String ("Unknown artist") : song.artist;

        text << "#EXTINF:" << seconds << "," << singleLine (artist) << " - " << singleLine (song.title) << "\n"
             << song.path << "\n";
    }

    return text;
}

bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    // Moving the finished file into place would first delete an empty folder.
    if (file.isDirectory())
        return false;

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;

        const auto utf8 = text.toRawUTF8();
        if (! out.write (utf8, text.getNumBytesAsUTF8()))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

juce::Array<juce::File> m3uEntries (const juce::File& playlistFile)
{
    juce::Array<juce::File> files;
    const auto folder = playlistFile.getParentDirectory();

    juce::StringArray lines;
    lines.addLines (playlistFile.loadFileAsString());

    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        files.add (juce::File::isAbsolutePath (line) ? juce::File (line) : folder.getChildFile (line));
    }

    return files;
}
} // namespace zelvo
