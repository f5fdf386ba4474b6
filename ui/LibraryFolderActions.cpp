/*
 * Carries out the settings page's folder actions on the player's library. A folder picked in the
 * system chooser is added and a rescan started. A removal waits for a confirmation dialog, and
 * restoring clears the excluded songs and rescans. Successful paths end in changed(), which
 * forwards to onChanged; the confirmation callback checks a liveness flag first.
 */
#include "ui/LibraryFolderActions.h"

#include "playback/Player.h"
#include "ui/Dialogs.h"

namespace zelvo
{
LibraryFolderActions::LibraryFolderActions (Player& playerToUse) : player (playerToUse)
{
}

LibraryFolderActions::~LibraryFolderActions()
{
    alive.clear();
}

void LibraryFolderActions::changed()
{
    if (onChanged != nullptr)
        onChanged();
}

void LibraryFolderActions::chooseFolder()
{
    SystemFileChooser::Request request;
    request.title = "Add a music folder";
    request.folder = true;
    request.startFolder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    // The chosen folder goes through addFolder, which checks that it is a directory.
    chooser.open (request, [this] (const juce::File& folder) { addFolder (folder); });
}

void LibraryFolderActions::addFolder (const juce::File& folder)
{
    // A non-directory only sets a status message: nothing is added and onChanged is not called.
    if (! folder.isDirectory())
    {
        player.setStatusMessage ("That folder can't be read: " + folder.getFullPathName());
        return;
    }

    // The same as dropping the folder on the window.
    player.library().addFolder (folder.getFullPathName());
    player.rescanLibrary();
    changed();
}

void LibraryFolderActions::confirmRemoveFolder (const juce::String& path)
{
    const auto flag = alive.share();
    // The path is captured by value, so the callback still has it after the caller's string is
    // gone.
    Dialogs::confirm ("Remove folder", removeFolderMessage (path), "Remove", [this, flag, path] {
        if (! flag->load())
            return;
        player.removeFolder (path);
        changed();
    });
}

juce::String LibraryFolderActions::removeFolderMessage (const juce::String& path)
{
    return "Remove " + path + " from the library?\n\n"
           "The files stay where they are; their songs, play counts and playlist entries leave ZELVO.";
}

void LibraryFolderActions::restoreRemovedSongs()
{
    // If clearing fails there is no rescan, but onChanged still fires so the page reads its state
    // again.
    if (! player.library().clearExcluded())
        player.setStatusMessage ("Couldn't restore the removed songs");
    else
        player.rescanLibrary();
    changed();
}
} // namespace zelvo
