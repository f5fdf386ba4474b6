#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvo
{
/** The one place a page asks the user for a file: opening one existing file
    or naming one to save. Keeps the chooser alive while it is open; the
    answer arrives later on the message thread, and only when a file was
    chosen. Dropping the FileChoice drops an unanswered question. */
class FileChoice
{
public:
    using OnChosen = std::function<void (const juce::File&)>;

    /** One existing file matching the patterns ("*.m3u;*.m3u8"). */
    void open (const juce::String& title, const juce::String& patterns, OnChosen onChosen);

    /** A file to write, starting at `suggested`; asks before replacing one. */
    void save (const juce::String& title, const juce::File& suggested, const juce::String& patterns, OnChosen onChosen);

    bool isOpen() const noexcept { return chooser != nullptr; }

private:
    void launch (int flags, OnChosen onChosen);

    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace zelvo
