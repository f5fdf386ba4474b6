/*
 * Parses LRC text into Lyrics, writes them back out, finds the current line for a playback time,
 * and loads a song's lyrics from its sidecar file or tags. parse walks the text line by line with
 * a character pointer, and readStamp and readNumber read the leading [mm:ss.xx] stamps of each
 * line. A line with several stamps yields one entry per stamp, and any stamped line makes the
 * result synced. lineAt relies on the lines being sorted by time, which parse ensures for synced
 * lyrics.
 */
#include "online/Lyrics.h"

#include "metadata/Tags.h"

#include <algorithm>
#include <cmath>

namespace zelvo
{
namespace
{
// More digits than this are no time anyone means; such a bracket is text.
constexpr int maxStampDigits = 9;

using Pointer = juce::String::CharPointerType;

bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

/** Reads digits into value; false when there are none or too many. */
bool readNumber (Pointer& p, double& value)
{
    int count = 0;
    value = 0.0;
    while (isDigit (*p))
    {
        // More than nine digits fails the whole number, so such a bracket is not read as a time.
        if (++count > maxStampDigits)
            return false;
        value = value * 10.0 + (double) (*p - '0');
        ++p;
    }
    return count > 0;
}

/** Reads one time stamp at p; on success p moves past it. */
bool readStamp (Pointer& p, double& seconds)
{
    auto q = p;
    if (*q != '[')
        return false;
    ++q;

    double minutes = 0.0, wholeSeconds = 0.0;
    // Minutes need a colon after them; e.g. "[ar:Artist]" fails here because 'a' is not a digit.
    if (! readNumber (q, minutes) || *q != ':')
        return false;
    ++q;
    if (! readNumber (q, wholeSeconds))
        return false;

    double fraction = 0.0;
    // Both '.' and ':' introduce the fraction, so [01:02.50] and [01:02:50] both read as 62.5 s.
    if (*q == '.' || *q == ':')
    {
        ++q;
        double scale = 0.1;
        int count = 0;
        while (isDigit (*q))
        {
            // Digits past the ninth still advance the pointer but add nothing to the fraction.
            if (++count <= maxStampDigits)
                fraction += (double) (*q - '0') * scale;
            scale *= 0.1;
            ++q;
        }
    }

    if (*q != ']')
        return false;
    ++q;

    // E.g. [01:02.50] gives 1*60 + 2 + 0.5 = 62.5 s.
    seconds = minutes * 60.0 + wholeSeconds + fraction;
    // p moves only on success, so a failed stamp leaves the rest of the line to be read as text.
    p = q;
    return true;
}
} // namespace

Lyrics Lyrics::parse (const juce::String& text, const juce::String& source)
{
    Lyrics lyrics;
    lyrics.source = source;

    std::vector<Line> stamped;
    std::vector<Line> plain;

    // Walked with a pointer: indexing a UTF-8 string by position starts from
    // its beginning every time, which a long text cannot afford.
    auto cursor = text.getCharPointer();
    for (;;)
    {
        auto lineEnd = cursor;
        while (! lineEnd.isEmpty() && *lineEnd != '\n')
            ++lineEnd;
        auto line = juce::String (cursor, lineEnd);
        // Taken before trimming: a text ending in '\n' runs one more pass on an empty line, which
        // becomes an empty plain line and is trimmed off below.
        const bool lastLine = lineEnd.isEmpty();
        if (line.endsWithChar ('\r'))
            line = line.dropLastCharacters (1);
        line = line.trim();

        auto p = line.getCharPointer();
        std::vector<double> times;
        double seconds = 0.0;
        // Several stamps in a row, e.g. "[00:10.00][00:40.00]Chorus", give two lines with the same
        // text.
        while (readStamp (p, seconds))
            times.push_back (seconds);

        if (! times.empty())
        {
            const auto rest = juce::String (p).trim();
            for (auto t : times)
                stamped.push_back ({ t, rest });
        }
        else if (! (line.startsWithChar ('[') && line.endsWithChar (']')))
        {
            plain.push_back ({ 0.0, line });
        }

        if (lastLine)
            break;
        cursor = lineEnd + 1;
    }

    // Once any stamp has been found, unstamped lines are discarded.
    if (! stamped.empty())
    {
        std::stable_sort (stamped.begin(), stamped.end(), [] (const Line& a, const Line& b) { return a.time < b.time; });
        lyrics.synced = true;
        lyrics.lines = std::move (stamped);
        return lyrics;
    }

    // Plain lyrics lose their leading and trailing empty lines but keep the empty lines between
    // verses; all-empty text gives no lines.
    auto first = std::find_if (plain.begin(), plain.end(), [] (const Line& l) { return l.text.isNotEmpty(); });
    auto last = std::find_if (plain.rbegin(), plain.rend(), [] (const Line& l) { return l.text.isNotEmpty(); });
    if (first != plain.end())
        lyrics.lines.assign (first, last.base());
    return lyrics;
}

juce::String Lyrics::toText() const
{
    juce::String out;
    for (const auto& line : lines)
    {
        if (synced)
        {
            // Rounded to hundredths first so that carries work: 59.996 s becomes 6000 hundredths
            // and is written [01:00.00]. Minutes above 99 print with more than two digits.
            const auto hundredths = (juce::int64) std::llround (juce::jmax (0.0, line.time) * 100.0);
            const auto minutes = hundredths / 6000;
            const auto secs = (hundredths / 100) % 60;
            const auto cc = hundredths % 100;
            out << "[" << juce::String (minutes).paddedLeft ('0', 2) << ":" << juce::String (secs).paddedLeft ('0', 2)
                << "." << juce::String (cc).paddedLeft ('0', 2) << "]";
        }
        out << line.text << "\n";
    }
    return out;
}

int Lyrics::lineAt (double seconds) const
{
    if (! synced || lines.empty())
        return -1;

    const auto after = std::upper_bound (lines.begin(), lines.end(), seconds,
                                         [] (double t, const Line& line) { return t < line.time; });
    // Before the first line, after is begin, which gives -1.
    return (int) std::distance (lines.begin(), after) - 1;
}

Lyrics Lyrics::loadForFile (const juce::File& songFile)
{
    const auto sidecar = songFile.withFileExtension ("lrc");
    // A sidecar over maxSidecarBytes (1 MiB) is skipped, and the embedded sources are tried
    // instead.
    if (sidecar.existsAsFile() && sidecar.getSize() <= maxSidecarBytes)
    {
        auto lyrics = parse (sidecar.loadFileAsString(), fromLrcFile);
        // A sidecar that parses to no lines falls through to the next source.
        if (! lyrics.isEmpty())
            return lyrics;
    }

    if (const auto synced = readSyncedLyrics (songFile); synced.isNotEmpty())
    {
        auto lyrics = parse (synced, fromEmbeddedSynced);
        if (! lyrics.isEmpty())
            return lyrics;
    }

    SongTags tags;
    // The plain tag is returned as parsed, even if it yields no lines.
    if (readTags (songFile, tags, true) && tags.lyrics.isNotEmpty())
        return parse (tags.lyrics, fromEmbedded);

    return {};
}
} // namespace zelvo
