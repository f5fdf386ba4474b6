#pragma once

#include "ui/IconButton.h"

#include <functional>

namespace zelvo
{
/** One of the library's folders on the settings page: its path on a rounded
    field, marked when the folder is not there, and a button to remove it. */
class FolderRow : public juce::Component
{
public:
    explicit FolderRow (const juce::String& path);

    const juce::String& getPath() const noexcept { return path; }
    IconButton& getRemoveButton() noexcept { return remove; }

    /** Called when the remove button is pressed. */
    std::function<void()> onRemove;

    /** The row's text: the path, marked when the folder is not there. */
    static juce::String textFor (const juce::String& path);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String path;
    IconButton remove;

    JUCE_DECLARE_NON_COPYABLE (FolderRow)
};
} // namespace zelvo
