/*
 * Shows the rename and delete dialogs for a playlist and applies the answer to the library from
 * each dialog's callback, keeping the dialog text in one place.
 */
#include "ui/PlaylistActions.h"

#include "library/Library.h"
#include "ui/Dialogs.h"

namespace zelvo
{
namespace
{
// A linear scan over the library's playlists.
bool playlistExists (Library& library, juce::int64 id)
{
    for (const auto& entry : library.playlists())
        if (entry.id == id)
            return true;
    return false;
}
} // namespace

void PlaylistActions::rename (Library& library, juce::int64 id, const juce::String& currentName)
{
    // The library outlives every dialog: the player owns it until the program ends.
    Dialogs::promptForText ("Rename playlist", "Name", currentName, [&library, id] (const juce::String& name) {
        // The check runs when the answer arrives, because the playlist may have been deleted while
        // the dialog was open. A blank answer changes nothing.
        if (name.isNotEmpty() && playlistExists (library, id))
            library.renamePlaylist (id, name);
    });
}

void PlaylistActions::confirmDelete (Library& library, juce::int64 id, const juce::String& name, std::function<void()> onDeleted)
{
    // onDeleted is moved into the callback and runs only after a confirmed deletion. An empty
    // function is skipped.
    Dialogs::confirm ("Delete playlist", deleteMessage (name), "Delete", [&library, id, done = std::move (onDeleted)] {
        library.deletePlaylist (id);
        if (done != nullptr)
            done();
    });
}

juce::String PlaylistActions::deleteMessage (const juce::String& name)
{
    return "Delete \"" + name + "\"? The songs stay in your library.";
}
} // namespace zelvo
