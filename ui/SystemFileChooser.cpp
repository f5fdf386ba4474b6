/*
 * Shows one file dialog at a time. Each request first tears down any earlier portal or fallback
 * dialog, stores the callback and numbers the question, then hands the request to a
 * PortalFileChooser. The portal's answer is posted back through the liveness flag. An answer to an
 * older question is dropped, a "no portal" answer opens JUCE's own chooser instead, and any other
 * answer goes to finish. finish clears the open state and calls the callback only for a non-empty
 * file.
 */
#include "ui/SystemFileChooser.h"

namespace zelvo
{
SystemFileChooser::~SystemFileChooser()
{
    // The flag is cleared before the portal goes, so the fallback's callback, which checks it,
    // returns without touching this object.
    alive.clear();
    portal.reset(); // closes the portal's dialog and waits for its thread
}

void SystemFileChooser::open (const Request& request, std::function<void (const juce::File&)> onChosen)
{
    // Wraps the plain request in a SaveRequest whose save-only fields are left empty.
    ask ({ request, {} }, false, std::move (onChosen));
}

void SystemFileChooser::save (const SaveRequest& request, std::function<void (const juce::File&)> onChosen)
{
    ask (request, true, std::move (onChosen));
}

void SystemFileChooser::ask (const SaveRequest& request, bool saving, std::function<void (const juce::File&)> onChosen)
{
    portal.reset();
    fallback.reset();
    chosenCallback = std::move (onChosen);
    open_ = true;

    // Each ask takes a new number, and the callbacks compare it with question. After a second ask,
    // the first dialog's late answer (asked 1, question 2) is ignored.
    const int asked = ++question;
    const auto flag = alive.share();
    auto answered = [this, flag, asked, request, saving] (PortalFileChooser::Outcome outcome, const juce::File& file) {
        LivenessFlag::post (flag, [this, asked, request, saving, outcome, file] {
            if (asked != question)
                return;
            // A cancelled or failed answer reaches finish with an empty file, which closes the
            // question without calling the callback.
            if (outcome == PortalFileChooser::Outcome::noPortal)
                openFallback (request, saving);
            else
                finish (outcome == PortalFileChooser::Outcome::chosen ? file : juce::File());
        });
    };
    portal = std::make_unique<PortalFileChooser>();
    if (saving)
        portal->askToSave (request, std::move (answered));
    else
        portal->ask (request, std::move (answered));
}

void SystemFileChooser::openFallback (const SaveRequest& request, bool saving)
{
    // Patterns are joined into the form FileChooser takes: {"*.jpg", "*.png"} becomes
    // "*.jpg;*.png".
    juce::String patterns = request.patterns.joinIntoString (";");
    const auto folder = request.startFolder.isDirectory() ? request.startFolder
                                                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto start = saving && request.currentName.isNotEmpty() ? folder.getChildFile (request.currentName) : folder;
    fallback = std::make_unique<juce::FileChooser> (request.title, start, patterns, false);

    const int flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting
                             : juce::FileBrowserComponent::openMode
                                   | (request.folder ? juce::FileBrowserComponent::canSelectDirectories
                                                     : juce::FileBrowserComponent::canSelectFiles);
    // The question is not incremented here, because the fallback answers the same question the
    // portal could not.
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
    // The callback is moved out before it runs, so a callback that opens a new dialog keeps the
    // callback it just installed.
    auto callback = std::move (chosenCallback);
    chosenCallback = nullptr;
    if (chosen != juce::File() && callback != nullptr)
        callback (chosen);
}
} // namespace zelvo
