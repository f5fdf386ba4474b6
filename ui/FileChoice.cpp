#include "ui/FileChoice.h"

namespace zelvo
{
void FileChoice::open (const juce::String& title, const juce::String& filterName, const juce::String& patterns, OnChosen onChosen)
{
    SystemFileChooser::Request request;
    request.title = title;
    request.filterName = filterName;
    request.patterns = juce::StringArray::fromTokens (patterns, ";", "");
    opener.open (request, [take = std::move (onChosen)] (const juce::File& chosen) {
        if (chosen != juce::File() && take != nullptr)
            take (chosen);
    });
}

void FileChoice::save (const juce::String& title, const juce::File& suggested, const juce::String& patterns, OnChosen onChosen)
{
    saver = std::make_unique<juce::FileChooser> (title, suggested, patterns);
    // The chooser is ours: the answer is dropped once this FileChoice is gone.
    std::weak_ptr<bool> owner = alive;
    const auto flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;
    saver->launchAsync (flags, [this, owner, take = std::move (onChosen)] (const juce::FileChooser& answered) {
        if (owner.expired())
            return;
        const auto chosen = answered.getResult();
        if (chosen != juce::File() && take != nullptr)
            take (chosen);
        // The callback may have asked again; only the answered chooser goes.
        if (saver.get() == &answered)
            saver.reset();
    });
}
} // namespace zelvo
