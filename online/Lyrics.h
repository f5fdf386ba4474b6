#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace zelvo
{
/** A song's lyrics, plain or synced (each line with the time it is sung),
    with a label that says where they came from. Empty lines mean the song
    has no lyrics. */
struct Lyrics
{
    struct Line
    {
        double time = 0.0; // seconds from the start; 0 in plain lyrics
        juce::String text;

        bool operator== (const Line& other) const { return time == other.time && text == other.text; }
    };

    bool synced = false;
    std::vector<Line> lines;
    juce::String source;

    // Source labels, shown to the user.
    static constexpr const char* fromLrcFile = "LRC file";
    static constexpr const char* fromEmbeddedSynced = "Embedded (synced)";
    static constexpr const char* fromEmbedded = "Embedded";
    static constexpr const char* fromLrcLib = "LRCLIB";
    static constexpr const char* fromLrcLibOtherEdit = "LRCLIB (another edit, unsynced)";

    /** Reads LRC text (lines that begin with time stamps such as [01:02.50])
        as synced lyrics, any other text as plain lyrics. Tag lines such as
        [ar:Artist] are dropped; synced lines are sorted by time, keeping the
        order of lines with equal times. */
    static Lyrics parse (const juce::String& text, const juce::String& source);

    /** The lyrics as text again: "[mm:ss.cc]text\n" per synced line, "text\n" per plain one. */
    juce::String toText() const;

    /** The index of the last line whose time is not after `seconds`; -1 for
        plain lyrics or before the first line. */
    int lineAt (double seconds) const;

    bool isEmpty() const noexcept { return lines.empty(); }

    /** The lyrics the song's own files hold: the sidecar ".lrc" file beside
        it, else synced lyrics embedded in it, else its plain lyrics tag. */
    static Lyrics loadForFile (const juce::File& songFile);

    /** Sidecar files larger than this are not read. */
    static constexpr juce::int64 maxSidecarBytes = 1 << 20;
};
} // namespace zelvo
