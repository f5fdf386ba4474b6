#pragma once

#include "core/LivenessFlag.h"
#include "ui/SystemFileChooser.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace zelvo
{
class Player;

/** What the user can do to songs from any list of them: queue them, mark
    them favourite, put them in playlists, take them out of a playlist, the
    queue or the library, give them a cover, analyse them again, show their
    file. The lists and their menus only ask; this does the work and says
    what changed and what failed. Message thread only. */
class SongActions
{
public:
    explicit SongActions (Player& player);

    void playNext (const std::vector<juce::int64>& ids);
    void addToQueue (const std::vector<juce::int64>& ids);
    void setFavourite (juce::int64 id, bool on);
    void setFavourites (const std::vector<juce::int64>& ids, bool on);

    /** A new playlist named `name` holding the songs. */
    void addToNewPlaylist (const juce::String& name, const std::vector<juce::int64>& ids);
    void addToPlaylist (juce::int64 playlistId, const std::vector<juce::int64>& ids);

    /** Removes the rows at these positions (any order) from the queue, or
        from the playlist when `playlistId` is set. */
    void removeRows (juce::int64 playlistId, std::vector<int> positions);
    /** Moves the row at `from` to `to` in the queue, or in the playlist when
        `playlistId` is set. */
    void moveRow (juce::int64 playlistId, int from, int to);
    /** Takes the songs out of the library; their files stay. */
    void removeFromLibrary (const std::vector<juce::int64>& ids);

    /** Asks for an image file and makes it the songs' cover. */
    void chooseCover (const std::vector<juce::int64>& ids);
    /** Embeds the image file's picture in the songs' files, reporting what failed. */
    void setCoverFromFile (const std::vector<juce::int64>& ids, const juce::File& file);

    void analyseAgain (const std::vector<juce::int64>& ids);
    void showInFileManager (const juce::File& file);

    /** After the queue, a playlist, covers or the library changed. */
    std::function<void()> onChange;
    /** Something the user asked for failed: a title and the sentence to show. */
    std::function<void (const juce::String& title, const juce::String& message)> onProblem;

private:
    void changed();
    void problem (const juce::String& title, const juce::String& message);

    Player& player;
    SystemFileChooser fileChooser;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (SongActions)
};
} // namespace zelvo
