#include "ui/FileChoice.h"

namespace zelvo
{
void FileChoice::open (const juce::String& title, const juce::String& patterns, OnChosen onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, juce::File(), patterns);
    launch (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (onChosen));
}

void FileChoice::save (const juce::String& title, const juce::File& suggested, const juce::String& patterns, OnChosen onChosen)
{
    chooser = std::make_unique<juce::FileChooser> (title, suggested, patterns);
    launch (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (onChosen));
}

void FileChoice::launch (int flags, OnChosen onChosen)
{
    // The chooser is ours: the answer is dropped once this FileChoice is gone.
    std::weak_ptr<bool> owner = alive;
    chooser->launchAsync (flags, [this, owner, take = std::move (onChosen)] (const juce::FileChooser& answered) {
        if (owner.expired())
            return;
        const auto chosen = answered.getResult();
        if (chosen != juce::File() && take != nullptr)
            take (chosen);
        // The chooser may be replaced by the callback; only an answered one goes.
        if (chooser.get() == &answered)
            chooser.reset();
    });
}
} // namespace zelvo
