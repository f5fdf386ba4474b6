#pragma once

#include "playback/Equaliser.h"
#include "playback/SpeedProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace zelvo
{
/** Turns one song at a time into sound on the output device. The engine is
    the device's audio callback itself: decoder -> four-second read-ahead ->
    speed and rate conversion -> equaliser -> gain and fades -> clipping ->
    device channels. Hand-over between songs, seeking and the click-free fades
    happen on the render thread; songs that leave are deleted only on the
    message thread.

    Everything but the render callback runs on the message thread. With no
    device open the engine still loads songs and reports them. */
class AudioEngine : public juce::AudioIODeviceCallback,
                    private juce::Timer
{
public:
    AudioEngine();
    ~AudioEngine() override;

    /** Called on the message thread when the current song has played to its end. */
    std::function<void()> onFinished;

    /** Called on the message thread, at the next tick, whenever the playing
        flag has changed since the last report, even when it has changed back
        (a play and a pause between two ticks). */
    std::function<void()> onPlayStateChanged;

    /** Opens the output device from the saved device state (the text of
        deviceState(); empty for the default device), falling back to the
        default device. Without any device the engine runs silent. Returns
        why no device could be opened (also logged and kept for
        deviceError()), or an empty text when one was. */
    juce::String openDevice (const juce::String& savedState);

    /** What went wrong in the last openDevice(), empty when it opened a
        device. For a status line: "Couldn't open the audio device: " + this. */
    const juce::String& deviceError() const noexcept { return openError; }

    /** The device manager's state as XML text, or empty when it has none. */
    juce::String deviceState() const;

    /** For the device chooser. */
    juce::AudioDeviceManager& deviceManager() noexcept { return devices; }

    /** Opens the file and makes it the next song to be heard, starting at
        startSeconds (clamped to the song). Keeps the playing state. False,
        with nothing changed, when the file cannot be decoded or is empty. */
    bool load (const juce::File& file, double startSeconds);

    /** Starts or resumes; after the end of a song, starts it again from 0. */
    void play();
    /** Fades out and holds the position. */
    void pause();
    /** Stops and drops the loaded songs; length() is 0 afterwards. */
    void stop();

    /** Moves the playhead, clamped to the song. */
    void seek (double seconds);

    double position() const;
    double length() const noexcept { return lengthSeconds; }
    bool isPlaying() const noexcept { return playing.load(); }
    bool hasSong() const noexcept { return lengthSeconds > 0.0; }
    /** The song has played to its end; play() starts it again. */
    bool isAtEnd() const noexcept { return atEnd.load(); }

    /** Target volume, 0 ... 1, ramped by the render thread over one block. */
    void setGain (float newGain) noexcept;
    float gain() const noexcept { return targetGain.load(); }
    /** The former name of gain(), until the player has moved to it. */
    void setMuted (bool shouldMute) noexcept { muted.store (shouldMute); }
    bool isMuted() const noexcept { return muted.load(); }

    /** Speed and keylock are set on it directly; its setters are atomic. */
    SpeedProcessor& speedProcessor() noexcept { return speed; }
    const SpeedProcessor& speedProcessor() const noexcept { return speed; }
    /** Gains and the switch are set on it directly; its setters are atomic. */
    Equaliser& equaliser() noexcept { return eq; }
    const Equaliser& equaliser() const noexcept { return eq; }

    // juce::AudioIODeviceCallback
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    struct LoadedTrack
    {
        std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
        std::unique_ptr<juce::BufferingAudioSource> buffered;
        double sampleRate = 44100.0;
        juce::int64 lengthInSamples = 0;
        juce::int64 startSample = 0;
    };

    using TrackList = std::vector<std::unique_ptr<LoadedTrack>>;

    void timerCallback() override;
    /** Runs the timer that relays what the render thread did; it stops by
        itself once nothing plays. */
    void wake();

    void handOver();                 // under lock
    void retire (std::unique_ptr<LoadedTrack> track); // under lock
    void renderBlock (int numSamples); // under lock
    void deleteRetiredTracks();
    bool deviceIsOpen() const;

    juce::AudioDeviceManager devices;
    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread readAheadThread { "Audio read-ahead" };

    juce::CriticalSection lock;
    std::unique_ptr<LoadedTrack> current;
    std::unique_ptr<LoadedTrack> pending;
    TrackList retired;

    SpeedProcessor speed;
    Equaliser eq;

    juce::AudioBuffer<float> scratch;
    double deviceSampleRate = 48000.0;

    std::atomic<bool> playing { false };
    std::atomic<bool> atEnd { false };
    std::atomic<float> targetGain { 1.0f };
    std::atomic<bool> muted { false };
    std::atomic<juce::int64> seekRequest { -1 };
    std::atomic<bool> switchPending { false };
    double pendingPosition = 0.0;
    std::atomic<bool> retiredWaiting { false };

    // Render-thread fade state.
    float fadeLevel = 0.0f;
    float lastGain = 1.0f;
    // A fade-in that started from silence runs at the fast rate all the way
    // up, whatever the block size.
    bool fastFadeIn = false;

    double lengthSeconds = 0.0;
    double fileSampleRate = 44100.0;
    bool reportedPlaying = false;
    // A play and a pause between two ticks leave `playing` as the tick last
    // saw it; the change is still owed to the listener.
    bool playStateOwed = false;
    int quietTicks = 0;
    juce::String openError;

    JUCE_DECLARE_NON_COPYABLE (AudioEngine)
};
} // namespace zelvo
