/*
 * Builds a throwaway home folder whose ALSA configuration sends each test device's playback into a
 * raw file, and reads those files back as audio. The private Empty constructor only creates the
 * folder and points HOME at it; the public constructors then write .asoundrc. Capture files hold
 * interleaved 32-bit float frames, and every reader divides by the channel count it looks up by
 * device name.
 */
#include "support/AlsaCapture.h"

#include "support/WaitFor.h"

#include <cmath>

namespace zelvo::test
{
namespace
{
juce::String pacedSinkName (int channels)
{
    // There is one paced sink per channel count, e.g. zelvo_paced_2 for every stereo device.
    return "zelvo_paced_" + juce::String (channels);
}
} // namespace

AlsaCapture::AlsaCapture (Empty)
    : folder (std::make_unique<TempFolder>()),
      environment (std::make_unique<ScopedEnvironment>())
{
    environment->set ("HOME", folder->path().getFullPathName().toStdString());
}

AlsaCapture::AlsaCapture (const std::vector<Device>& extraDevices) : AlsaCapture (Empty {})
{
    // The default device comes first with two channels, matching the fallback in channelsOf.
    devices.push_back ({ "default", "default", 2 });
    devices.insert (devices.end(), extraDevices.begin(), extraDevices.end());

    juce::String config;
    config << "pcm_type.zelvo_paced { lib \"" << ZELVO_PACED_SINK_PLUGIN << "\" }\n";

    std::vector<int> sinks;
    for (const auto& device : devices)
    {
        // Devices with 2, 2 and 6 channels write only two sink definitions.
        if (std::find (sinks.begin(), sinks.end(), device.channels) == sinks.end())
        {
            sinks.push_back (device.channels);
            config << "pcm." << pacedSinkName (device.channels) << " { type zelvo_paced channels "
                   << device.channels << " format \"FLOAT_LE\" }\n";
        }

        const bool isDefault = device.name == "default";
        // The ! prefix overrides any default defined elsewhere; each device writes raw frames to
        // its capture file through the file plugin.
        config << "pcm." << (isDefault ? "!" : "") << device.name << " { type file slave.pcm \""
               << pacedSinkName (device.channels) << "\" file \""
               << captureFile (device.name).getFullPathName() << "\" format \"raw\"";
        if (! isDefault)
            config << " hint { show on description \"" << device.description << "\" }";
        config << " }\n";
    }

    folder->file (".asoundrc").replaceWithText (config);
}

AlsaCapture AlsaCapture::withoutDevices()
{
    AlsaCapture capture (Empty {});
    capture.folder->file (".asoundrc").replaceWithText ("pcm.!default { type hw card 99 }\n");
    return capture;
}

juce::File AlsaCapture::captureFile (const std::string& deviceName) const
{
    return folder->file (juce::String (deviceName) + ".raw");
}

int AlsaCapture::channelsOf (const std::string& deviceName) const
{
    for (const auto& device : devices)
        if (device.name == deviceName)
            return device.channels;
    // An unknown name falls back to two channels, like the default device.
    return 2;
}

juce::int64 AlsaCapture::framesCaptured (const std::string& deviceName) const
{
    // Integer division drops a partly written frame: 8004 bytes of stereo float give 1000 frames.
    return captureFile (deviceName).getSize() / (juce::int64) (sizeof (float) * (size_t) channelsOf (deviceName));
}

bool AlsaCapture::waitUntilPlayed (double seconds, double sampleRate, const std::string& deviceName,
                                   int timeoutMs) const
{
    // The target counts from what is captured now: 0.5 s at 48000 Hz waits for 24000 frames beyond
    // the current count.
    const auto until = framesCaptured (deviceName) + (juce::int64) std::llround (seconds * sampleRate);
    return waitUntil ([&] { return framesCaptured (deviceName) >= until; }, timeoutMs);
}

juce::AudioBuffer<float> AlsaCapture::captured (const std::string& deviceName) const
{
    const int channels = channelsOf (deviceName);

    juce::MemoryBlock bytes;
    captureFile (deviceName).loadFileAsData (bytes);

    const auto frames = (int) (bytes.getSize() / (sizeof (float) * (size_t) channels));
    juce::AudioBuffer<float> audio (channels, frames);
    const auto* interleaved = static_cast<const float*> (bytes.getData());
    // De-interleaves the data: sample i of channel ch sits at index i × channels + ch.
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            audio.setSample (ch, i, interleaved[(size_t) i * (size_t) channels + (size_t) ch]);
    return audio;
}

juce::String AlsaCapture::deviceState (const std::string& description, double sampleRate, int channels)
{
    juce::XmlElement state ("DEVICESETUP");
    state.setAttribute ("deviceType", "ALSA");
    state.setAttribute ("audioOutputDeviceName", juce::String (description));
    state.setAttribute ("audioInputDeviceName", "");
    state.setAttribute ("audioDeviceRate", sampleRate);
    // One 1 per output channel, e.g. 11 for stereo.
    state.setAttribute ("outputChannels", juce::String::repeatedString ("1", channels));
    return state.toString();
}
} // namespace zelvo::test
