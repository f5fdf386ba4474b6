#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
/** Opens a folder or a web address the way the desktop does: xdg-open,
    started without a shell, so nothing in the text means anything to
    anyone but xdg-open. */
struct DesktopOpener
{
    /** Runs xdg-open on the calling thread and waits for it; true when it
        reported success. */
    static bool openNow (const juce::String& target);

    /** The same on the pool; `onDone` hears on the message thread whether
        it worked. */
    static void open (juce::ThreadPool& pool, const juce::String& target, std::function<void (bool)> onDone = nullptr);
};
} // namespace zelvo
