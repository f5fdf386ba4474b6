#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zelvo
{
/** The desktop's keyring (the Secret Service, through libsecret): where the
    program keeps secrets by name, so that they never land in the database,
    a log or a file of its own. Blocking D-Bus calls, each bounded by the
    bus's time-out; message thread only. */
class Keyring
{
public:
    Keyring() = default;

    /** Whether a session bus is there to ask at all. Without one the keyring
        is never asked (libsecret would try to start a bus of its own). */
    static bool hasSessionBus();

    /** The secret stored under the name; nothing when there is none or the
        keyring could not be asked (then isReachable() turns false). */
    std::optional<juce::String> load (const juce::String& name);
    /** Stores the secret under the name, replacing any; false when the keyring did not take it. */
    bool store (const juce::String& name, const juce::String& secret);
    /** Deletes what is stored under the name; true when nothing is left there. */
    bool remove (const juce::String& name);

    /** False once a call failed because no keyring answered (no bus, no
        Secret Service, a locked keyring that could not be opened). */
    bool isReachable() const noexcept { return reachable; }

private:
    bool reachable = true;
};
} // namespace zelvo
