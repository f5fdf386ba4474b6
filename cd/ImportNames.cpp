/*
 * Turns the names in an ImportJob into folder and file names, and moves finished files into place
 * without overwriting. clean does the work: albumFolder and trackFile each work out a character
 * budget from how long the surrounding path already is and pass it to clean. freeName adds a "
 * (n)" counter when a name is already taken on disk. Limits are counted in UTF-16 units, and a
 * separate cap is counted in UTF-8 bytes.
 */
#include "cd/ImportNames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zelvo::importNames
{
namespace
{
// A Linux file name holds 255 bytes; what is left over goes to the
// extension, ".part" and a " (nn)" counter.
constexpr int largestNameBytes = 220;

// True for CON, PRN, AUX or NUL in any case, or for COM or LPT followed by one digit from 1 to 9;
// "COM0" and "COM10" are not reserved.
bool isReservedDeviceName (const juce::String& stem)
{
    static const juce::StringArray fixed { "CON", "PRN", "AUX", "NUL" };
    if (fixed.contains (stem, true))
        return true;
    if (stem.length() == 4 && (stem.startsWithIgnoreCase ("COM") || stem.startsWithIgnoreCase ("LPT")))
        return stem[3] >= '1' && stem[3] <= '9';
    return false;
}

int utf8Length (const juce::String& text) { return (int) text.getNumBytesAsUTF8(); }

juce::String twoDigits (int number) { return juce::String (number).paddedLeft ('0', 2); }
} // namespace

int utf16Length (const juce::String& text)
{
    // A character outside the basic plane takes two units, so this can exceed length().
    return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (text.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType));
}

juce::String clean (const juce::String& text, const juce::String& fallback, int limit)
{
    // ": " becomes " - " before any lone colon becomes "-", so "Live: Paris" reads "Live - Paris"
    // and not "Live- Paris".
    auto name = text.replace (": ", " - ")
                    .replaceCharacters ("/\\:", "---")
                    .removeCharacters ("*?\"<>|")
                    .trim();
    juce::String printable;
    // Drops control characters (code points 0 to 31), such as tabs and newlines.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p > 31)
            printable += juce::String::charToString (*p);
    name = printable;

    // The substring is a first cut by characters. The loop then drops one character at a time
    // until both the UTF-16 limit and the 220-byte UTF-8 cap hold, which matters for scripts that
    // take several bytes per character.
    name = name.substring (0, juce::jmax (0, limit));
    while (name.isNotEmpty() && (utf16Length (name) > limit || utf8Length (name) > largestNameBytes))
        name = name.dropLastCharacters (1);
    // Trailing dots and blanks are stripped after the cut, because the cut can expose new ones.
    while (name.endsWithChar ('.') || name.endsWithChar (' '))
        name = name.dropLastCharacters (1);
    name = name.trim();

    if (name.isEmpty())
        return fallback;
    // Only the part before the first dot is checked, so "con.live" becomes "con.live_".
    if (isReservedDeviceName (name.upToFirstOccurrenceOf (".", false, false)))
        name += "_";
    return name;
}

juce::File albumFolder (const ImportJob& job)
{
    // Each of the two parts gets half of what the base path leaves, held between 8 and 120. For a
    // 25-unit base path, each part may have (205 - 25) / 2 = 90 units.
    const int limit = juce::jlimit (8, 120, (205 - utf16Length (job.folder.getFullPathName())) / 2);
    return job.folder.getChildFile (clean (job.albumArtist, "Unknown artist", limit))
        .getChildFile (clean (job.album, "Unknown album", limit));
}

juce::File trackFile (const ImportJob& job, const juce::File& folder, const ImportJob::Track& track)
{
    // The disc prefix appears only in sets of two or more discs with a known disc number: disc 2
    // of 2, track 3 gives "2-03 Title.flac".
    const auto prefix = job.discCount >= 2 && job.discNumber > 0 ? juce::String (job.discNumber) + "-" : juce::String();
    const auto number = twoDigits (track.number);
    const auto extension = TrackEncoder::extension (job.format);
    // The title gets what remains after the folder, prefix, number and extension, at least 1 and
    // at most 120 units.
    const int limit = juce::jlimit (1, 120, 248 - utf16Length (folder.getFullPathName()) - utf16Length (prefix + number) - extension.length());
    const auto title = clean (track.title, "Track " + juce::String (track.number), limit);
    return folder.getChildFile (prefix + number + " " + title + extension);
}

juce::File freeName (const juce::File& target)
{
    if (! target.exists())
        return target;
    const auto folder = target.getParentDirectory();
    const auto stem = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();
    // Keeps the stem and extension: if "a.flac" is taken this tries "a (2).flac", then "a
    // (3).flac", and so on.
    for (int n = 2;; ++n)
    {
        const auto candidate = folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
        if (! candidate.exists())
            return candidate;
    }
}
bool moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName().toStdString();
    const auto target = to.getFullPathName().toStdString();
    // With RENAME_NOREPLACE the call fails with EEXIST when the target exists, which returns false
    // below.
    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only EINVAL and ENOSYS, meaning this kind of rename is not supported, lead to the fallback;
    // any other error, including an existing target, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without that kind of rename: a hard link refuses an
    // existing name just the same.
    if (::link (source.c_str(), target.c_str()) != 0)
        return false;
    ::unlink (source.c_str());
    return true;
}
} // namespace zelvo::importNames
