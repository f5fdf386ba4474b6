#pragma once

#include "core/LivenessFlag.h"
#include "ui/PortalFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zelvo
{
/** The one way ZELVO asks the user for a file or a folder: the desktop's
    file chooser portal when one answers, else JUCE's own chooser. Owned by
    the component that asks; destroying it closes an open dialog and drops
    its answer. Message thread only. */
class SystemFileChooser
{
public:
    using Request = PortalFileChooser::Request;
    using SaveRequest = PortalFileChooser::SaveRequest;

    SystemFileChooser() = default;
    ~SystemFileChooser();

    /** Opens the chooser without waiting; `onChosen` runs on the message
        thread only when the user picked something. A dialog still open is
        closed first. */
    void open (const Request& request, std::function<void (const juce::File&)> onChosen);

    /** As open(), for a file to write: the dialog offers the request's
        `currentName` in its `startFolder` and asks before replacing a file. */
    void save (const SaveRequest& request, std::function<void (const juce::File&)> onChosen);

    /** Whether a dialog is open. */
    bool isOpen() const noexcept { return open_; }

private:
    void ask (const SaveRequest& request, bool saving, std::function<void (const juce::File&)> onChosen);
    void openFallback (const SaveRequest& request, bool saving);
    void finish (const juce::File& chosen);

    std::unique_ptr<PortalFileChooser> portal;
    std::unique_ptr<juce::FileChooser> fallback;
    std::function<void (const juce::File&)> chosenCallback;
    bool open_ = false;
    int question = 0; // answers to an earlier question are dropped
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (SystemFileChooser)
};
} // namespace zelvo
