#include "ui/SystemFileChooser.h"

namespace zelvo
{
SystemFileChooser::~SystemFileChooser()
{
    alive.clear();
    portal.reset(); // closes the portal's dialog and waits for its thread
}

void SystemFileChooser::open (const Request& request, std::function<void (const juce::File&)> onChosen)
{
    portal.reset();
    fallback.reset();
    chosenCallback = std::move (onChosen);
    open_ = true;

    const int asked = ++question;
    const auto flag = alive.share();
    portal = std::make_unique<PortalFileChooser>();
    portal->ask (request, [this, flag, asked, request] (PortalFileChooser::Outcome outcome, const juce::File& file) {
        LivenessFlag::post (flag, [this, asked, request, outcome, file] {
            if (asked != question)
                return;
            if (outcome == PortalFileChooser::Outcome::noPortal)
                openFallback (request);
            else
                finish (outcome == PortalFileChooser::Outcome::chosen ? file : juce::File());
        });
    });
}

void SystemFileChooser::openFallback (const Request& request)
{
    juce::String patterns = request.patterns.joinIntoString (";");
    const auto start = request.startFolder.isDirectory() ? request.startFolder
                                                         : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    fallback = std::make_unique<juce::FileChooser> (request.title, start, patterns, false);

    const int flags = juce::FileBrowserComponent::openMode
                      | (request.folder ? juce::FileBrowserComponent::canSelectDirectories
                                        : juce::FileBrowserComponent::canSelectFiles);
    const int asked = question;
    const auto flag = alive.share();
    fallback->launchAsync (flags, [this, flag, asked] (const juce::FileChooser& chooser) {
        if (! flag->load() || asked != question)
            return;
        finish (chooser.getResult());
    });
}

void SystemFileChooser::finish (const juce::File& chosen)
{
    open_ = false;
    auto callback = std::move (chosenCallback);
    chosenCallback = nullptr;
    if (chosen != juce::File() && callback != nullptr)
        callback (chosen);
}
} // namespace zelvo
