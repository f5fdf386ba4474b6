#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace zelvo::test
{
/** A home folder whose ALSA configuration (.asoundrc) routes playback into
    files through ALSA's "file" plugin, at the pace of a real sound card, as
    32-bit float frames. HOME points at it while it lives, so that a device
    manager created meanwhile sees these devices and nothing else works.

    The default device has two channels; further devices may be added, each
    listed under its description. */
class AlsaCapture
{
public:
    struct Device
    {
        std::string name;        // the ALSA device name
        std::string description; // the name a device manager lists it under
        int channels = 2;
    };

    explicit AlsaCapture (const std::vector<Device>& extraDevices = {});

    /** A home in which no output device can be opened. */
    static AlsaCapture withoutDevices();

    AlsaCapture (AlsaCapture&&) = default;

    /** Everything the device has played, one buffer channel per device
        channel. Complete once the device has been closed. */
    juce::AudioBuffer<float> captured (const std::string& deviceName = "default") const;

    /** The frames the device has taken so far. The count grows at the
        device's pace, in steps of a few blocks, while the device is open. */
    juce::int64 framesCaptured (const std::string& deviceName = "default") const;

    /** Runs the message loop until the device, open at `sampleRate`, has
        taken `seconds` more of audio; false when the time-out passes first. */
    bool waitUntilPlayed (double seconds, double sampleRate, const std::string& deviceName = "default",
                          int timeoutMs = 10000) const;

    juce::File captureFile (const std::string& deviceName = "default") const;

    /** Saved device state (as a device manager writes it) that opens the
        device listed as `description` at `sampleRate` with `channels` outputs. */
    static juce::String deviceState (const std::string& description, double sampleRate, int channels);

    /** The saved state of the default device at this rate. */
    static juce::String defaultDeviceState (double sampleRate) { return deviceState ("default", sampleRate, 2); }

    const juce::File& home() const noexcept { return folder->path(); }

private:
    struct Empty {};
    explicit AlsaCapture (Empty);

    int channelsOf (const std::string& deviceName) const;

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<ScopedEnvironment> environment;
    std::vector<Device> devices;
};
} // namespace zelvo::test
