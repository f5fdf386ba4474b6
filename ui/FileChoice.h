#pragma once

#include "ui/SystemFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zelvo
{
/** Where the playlist pages and the tag editor ask the user for a file:
    one existing file to open, or one to save, which the dialog asks about
    before replacing it. Both go through the desktop's chooser (the portal,
    else JUCE's). The answer arrives later on the message thread, and only
    when a file was chosen. Dropping the FileChoice drops an unanswered question. */
class FileChoice
{
public:
    using OnChosen = std::function<void (const juce::File&)>;

    /** One existing file matching the patterns ("*.m3u;*.m3u8"), under the
        filter's name ("Playlists"). */
    void open (const juce::String& title, const juce::String& filterName, const juce::String& patterns, OnChosen onChosen);

    /** A file to write, starting at `suggested`; asks before replacing one. */
    void save (const juce::String& title, const juce::File& suggested, const juce::String& patterns, OnChosen onChosen);

    bool isOpen() const noexcept { return chooser.isOpen(); }

private:
    SystemFileChooser chooser;
};
} // namespace zelvo
