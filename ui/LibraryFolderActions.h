#pragma once

#include "core/LivenessFlag.h"
#include "ui/SystemFileChooser.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
class Player;

/** What the settings page does to the library's folders: adds a folder the
    user picks, removes one once the user agrees, and brings back the songs
    the user removed. Each change is reported through onChanged. */
class LibraryFolderActions
{
public:
    explicit LibraryFolderActions (Player& player);
    ~LibraryFolderActions();

    /** Called after the library's folders or removed songs changed here. */
    std::function<void()> onChanged;

    /** Asks for a folder and adds and scans it; a cancelled choice adds nothing. */
    void chooseFolder();
    void addFolder (const juce::File& folder);

    /** Asks first; the folder's songs leave the library, its files stay. */
    void confirmRemoveFolder (const juce::String& path);

    void restoreRemovedSongs();

    /** What the question before removing a folder says. */
    static juce::String removeFolderMessage (const juce::String& path);

private:
    void changed();

    Player& player;
    SystemFileChooser chooser;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (LibraryFolderActions)
};
} // namespace zelvo
