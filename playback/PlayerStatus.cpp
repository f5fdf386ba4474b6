/*
 * Builds the single status line from playback, scanning, audio-device and library events, and
 * every message goes through set, which reports whether the text changed. Two pieces of state
 * shape what is shown. libraryTroubled is set by showLibraryProblem and no shown code clears it;
 * once set, it silences scan lines and write-trouble lines. writesFailing holds the latest write
 * trouble, so a finished scan repeats it instead of claiming the library is up to date.
 */
#include "playback/PlayerStatus.h"

namespace zelvo
{
namespace
{
juce::String songCount (size_t count)
{
    // For example, 1 gives "1 song" and 0 gives "0 songs".
    return juce::String ((juce::int64) count) + (count == 1 ? " song" : " songs");
}
} // namespace

bool PlayerStatus::set (const juce::String& text)
{
    // False tells the caller that the line is unchanged.
    if (line == text)
        return false;
    line = text;
    return true;
}

void PlayerStatus::showCouldntPlay (const juce::File& file)
{
    set ("Couldn't play " + file.getFileName() + (file.exists() ? "" : " - the file isn't there"));
}

void PlayerStatus::showScanProgress (const ScanProgress& progress)
{
    // Progress lines would overwrite a library problem or a write failure that is still current.
    if (libraryTroubled || writesFailing)
        return;
    set ("Scanning library... " + juce::String (progress.processed) + " / " + juce::String (progress.found));
}

void PlayerStatus::showScanFinished (size_t songsInLibrary, const ScanProgress& progress)
{
    if (libraryTroubled)
        return;
    if (writesFailing)
    {
        set (writesFailing->statusLine());
        return;
    }

    // For example, 120 songs with 3 added, 1 removed, no folders away and nothing unsaved gives
    // "Library up to date: 120 songs, 3 added, 1 removed".
    auto text = (progress.notStored > 0 ? "Library not up to date: " : "Library up to date: ") + songCount (songsInLibrary);
    if (progress.added > 0)
        text << ", " << progress.added << " added";
    if (progress.removed > 0)
        text << ", " << progress.removed << " removed";
    if (const auto away = progress.awayFolders.size(); away > 0)
        text << ", " << away << (away == 1 ? " folder" : " folders") << " unavailable";
    if (progress.notStored > 0)
        text << ", " << progress.notStored << (progress.notStored == 1 ? " change" : " changes") << " not saved";
    set (text);
}

void PlayerStatus::showDeviceError (const juce::String& error)
{
    set ("Couldn't open the audio device" + (error.isNotEmpty() ? ": " + error : juce::String()));
}

void PlayerStatus::showLibraryProblem (const DatabaseProblem& problem)
{
    libraryTroubled = true;
    set (problem.statusLine());
}
void PlayerStatus::showWriteTrouble (const std::optional<WriteTrouble>& trouble)
{
    // This is computed before writesFailing is replaced, so the recovery message replaces only the
    // line that the old trouble put up.
    const auto wasShowing = writesFailing && line == writesFailing->statusLine();
    writesFailing = trouble;
    // The trouble is still recorded, so a later finished scan knows about it.
    if (libraryTroubled)
        return;

    if (trouble)
        set (trouble->statusLine());
    else if (wasShowing)
        set ("Changes to the library are being saved again");
}
} // namespace zelvo
