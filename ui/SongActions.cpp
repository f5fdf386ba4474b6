/*
 * Carries out song commands by forwarding them to the player and its library, then reporting
 * through the onChange and onProblem callbacks, which are skipped when unset. removeRows and
 * moveRow act on a library playlist when playlistId is positive and on the play queue otherwise.
 * Setting a cover opens an asynchronous file chooser, reads the chosen image and writes it into
 * the songs, reporting a problem for an unreadable image or for files that could not be written.
 * Showing a file reports a failure only while a shared flag still reads true.
 */
#include "ui/SongActions.h"

#include "metadata/CoverImageFile.h"
#include "playback/Player.h"
#include "ui/FileManager.h"

#include <algorithm>

namespace zelvo
{
SongActions::SongActions (Player& p) : player (p) {}

void SongActions::playNext (const std::vector<juce::int64>& ids) { player.playNext (ids); }

void SongActions::addToQueue (const std::vector<juce::int64>& ids) { player.addToQueue (ids); }

void SongActions::setFavourite (juce::int64 id, bool on) { player.library().setFavourite (id, on); }

void SongActions::setFavourites (const std::vector<juce::int64>& ids, bool on)
{
    for (const auto id : ids)
        player.library().setFavourite (id, on);
}

void SongActions::addToNewPlaylist (const juce::String& name, const std::vector<juce::int64>& ids)
{
    const auto id = player.library().createPlaylist (name);
    // A non-positive id skips adding the songs, but changed still fires.
    if (id > 0)
        player.library().addToPlaylist (id, ids);
    changed();
}

void SongActions::addToPlaylist (juce::int64 playlistId, const std::vector<juce::int64>& ids)
{
    player.library().addToPlaylist (playlistId, ids);
    changed();
}

void SongActions::removeRows (juce::int64 playlistId, std::vector<int> positions)
{
    // From the highest position down, so the lower ones keep their place.
    std::sort (positions.begin(), positions.end(), std::greater<int>());
    // Example: positions {2, 5, 3} are removed as 5, 3, then 2.
    for (const auto position : positions)
    {
        if (playlistId > 0)
            player.library().removeFromPlaylist (playlistId, position);
        else
            player.removeFromQueue (position);
    }
    changed();
}

void SongActions::moveRow (juce::int64 playlistId, int from, int to)
{
    if (playlistId > 0)
        player.library().movePlaylistEntry (playlistId, from, to);
    else
        player.moveInQueue (from, to);
    changed();
}

void SongActions::removeFromLibrary (const std::vector<juce::int64>& ids)
{
    player.removeSongs (ids);
    changed();
}

void SongActions::chooseCover (const std::vector<juce::int64>& ids)
{
    // No ids means no chooser is opened.
    if (ids.empty())
        return;

    SystemFileChooser::Request request;
    request.title = "Choose a cover image";
    request.filterName = "Images";
    request.patterns = { "*.jpg", "*.jpeg", "*.png" };
    // The ids are copied into the callback because the chooser answers later; anything that isn't
    // an existing file is ignored.
    fileChooser.open (request, [this, ids] (const juce::File& chosen) {
        if (chosen.existsAsFile())
            setCoverFromFile (ids, chosen);
    });
}

void SongActions::setCoverFromFile (const std::vector<juce::int64>& ids, const juce::File& file)
{
    const auto cover = CoverImageFile::read (file);
    // An unreadable image is reported and nothing is written or announced as changed.
    if (! cover)
    {
        problem ("Set cover image", "That file isn't an image ZELVO can read.");
        return;
    }

    const auto written = player.setArtworkForSongs (ids, cover->picture);
    // Example: 5 ids with 3 written reports "2 of the files couldn't be written to"; changed fires
    // either way.
    if (written < (int) ids.size())
        problem ("Set cover image", juce::String ((int) ids.size() - written)
                                        + " of the files couldn't be written to. They may be read-only or open in another program.");
    changed();
}

void SongActions::analyseAgain (const std::vector<juce::int64>& ids)
{
    std::vector<AnalysisQueue::Job> jobs;
    for (const auto id : ids)
        if (const auto song = player.library().songById (id))
            jobs.push_back ({ song->id, juce::File (song->path), song->fileMtime });
    player.analysisQueue().analyseAgain (player.library().database(), jobs);
}

void SongActions::showInFileManager (const juce::File& file)
{
    FileManager::showItem (player.networkPool(), file, [this, flag = alive.share()] (FileManager::Outcome outcome) {
        // Only a failed outcome is reported, and only while the shared flag still reads true.
        if (flag->load() && outcome == FileManager::Outcome::failed)
            problem ("Show in file manager", "ZELVO couldn't open a file manager here. Neither a file manager service nor xdg-open answered.");
    });
}

void SongActions::changed()
{
    if (onChange != nullptr)
        onChange();
}

void SongActions::problem (const juce::String& title, const juce::String& message)
{
    if (onProblem != nullptr)
        onProblem (title, message);
}
} // namespace zelvo
