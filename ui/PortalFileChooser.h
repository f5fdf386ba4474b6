#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
/** One question to the desktop's file chooser portal
    (org.freedesktop.portal.FileChooser's OpenFile or SaveFile on the session
    bus), asked and waited for on a thread of its own, because the answer
    comes whenever the user has chosen. */
class PortalFileChooser : private juce::Thread
{
public:
    struct Request
    {
        juce::String title;
        bool folder = false;          // choose a directory instead of a file
        juce::File startFolder;       // none: the portal decides
        juce::String filterName;      // e.g. "Images"
        juce::StringArray patterns;   // e.g. "*.jpg"; empty: any file
    };

    /** A question for a file to write. */
    struct SaveRequest : Request
    {
        juce::String currentName; // the file name offered, e.g. "Mix.m3u8"
    };

    enum class Outcome
    {
        chosen,    // the user picked a local file or folder
        cancelled, // the user closed the dialog, or the portal ended it
        noPortal   // nothing answered the question: use another chooser
    };

    PortalFileChooser();

    /** Closes a dialog still open and waits for the thread. */
    ~PortalFileChooser() override;

    /** Asks for an existing file or folder; `onDone` runs on this object's
        thread with the outcome and the chosen file. One question at a time. */
    void ask (const Request& request, std::function<void (Outcome, const juce::File&)> onDone);

    /** Asks for a file to write, as ask() does; the portal's dialog asks
        before replacing a file. */
    void askToSave (const SaveRequest& request, std::function<void (Outcome, const juce::File&)> onDone);

    /** The file named by a portal's answer: only file:// addresses of
        absolute local paths count; anything else gives no file. */
    static juce::File fileFromUri (const juce::String& uri);

private:
    void start (const SaveRequest& request, bool save, std::function<void (Outcome, const juce::File&)> onDone);
    void run() override;
    Outcome converse (juce::File& chosen);

    SaveRequest question;
    bool saving = false;
    std::function<void (Outcome, const juce::File&)> done;

    JUCE_DECLARE_NON_COPYABLE (PortalFileChooser)
};
} // namespace zelvo
