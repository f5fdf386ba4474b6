/*
 * Turns a title, a filter name and a ";"-separated pattern string into a SystemFileChooser
 * request, and passes only a real chosen file on to the caller. The chooser member keeps the
 * pending request.
 */
#include "ui/FileChoice.h"

namespace zelvo
{
void FileChoice::open (const juce::String& title, const juce::String& filterName, const juce::String& patterns, OnChosen onChosen)
{
    SystemFileChooser::Request request;
    request.title = title;
    request.filterName = filterName;
    // Tokenised on ";" with no quote characters: "*.m3u;*.m3u8" becomes two patterns.
    request.patterns = juce::StringArray::fromTokens (patterns, ";", "");
    chooser.open (request, [take = std::move (onChosen)] (const juce::File& chosen) {
        // An empty File is never passed on, and neither is any file when the callback is null.
        if (chosen != juce::File() && take != nullptr)
            take (chosen);
    });
}

void FileChoice::save (const juce::String& title, const juce::File& suggested, const juce::String& patterns, OnChosen onChosen)
{
    SystemFileChooser::SaveRequest request;
    request.title = title;
    // Saving names no kind of file; the filter shows its patterns instead.
    request.filterName = patterns;
    request.patterns = juce::StringArray::fromTokens (patterns, ";", "");
    // The suggestion is split into a start folder and a name: "/music/mix.m3u" opens in "/music"
    // with "mix.m3u" filled in.
    request.startFolder = suggested.getParentDirectory();
    request.currentName = suggested.getFileName();
    chooser.save (request, [take = std::move (onChosen)] (const juce::File& chosen) {
        if (chosen != juce::File() && take != nullptr)
            take (chosen);
    });
}
} // namespace zelvo
