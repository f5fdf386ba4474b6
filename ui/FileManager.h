#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace zelvo
{
/** Shows a file in the desktop's file manager: asks the file manager service
    on the session bus (org.freedesktop.FileManager1.ShowItems) to select it;
    where no such service answers, opens the containing folder with xdg-open.
    The work runs on a pool thread, so a slow bus never holds the window. */
class FileManager
{
public:
    enum class Outcome
    {
        shownByService, // the file manager selected the file
        folderOpened,   // xdg-open was started on the folder
        failed          // neither worked
    };

    /** Starts showing the file on the pool. `onDone`, when set, hears how it
        went on the message thread; it guards its own captures. */
    static void showItem (juce::ThreadPool& pool, const juce::File& file, std::function<void (Outcome)> onDone = nullptr);

    /** Opens the folder itself in the file manager (ShowFolders, else
        xdg-open on it), the same way on the pool. */
    static void showFolder (juce::ThreadPool& pool, const juce::File& folder, std::function<void (Outcome)> onDone = nullptr);
    static Outcome showFolderNow (const juce::File& folder);

    /** The file's address as the service wants it: file:// and the path,
        with everything but unreserved characters and "/" percent-encoded. */
    static juce::String fileUri (const juce::File& file);

    /** Runs the whole attempt on the calling thread. */
    static Outcome showItemNow (const juce::File& file);
};
} // namespace zelvo
