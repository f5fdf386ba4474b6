#pragma once

#include "playback/Equaliser.h"
#include "playback/SongChain.h"
#include "playback/SpeedProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelvo
{
/** Turns songs into sound on the output device. The engine is the device's
    audio callback itself: decoder -> four-second read-ahead -> the chain of
    the playing and the primed song -> speed and rate conversion ->
    equaliser -> gain and fades -> clipping -> device channels. Hand-over
    between songs, joins, seeking and the click-free fades happen on the
    render thread; songs that leave are deleted only on the message thread.

    A song primed to follow the playing one starts in the same render call
    as the playing one ends, on the next sample (or overlapping its end by a
    crossfade); the owner hears of it afterwards through onJoined.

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

    /** Called on the message thread after the render thread has moved on
        into a primed song, with the tag it was primed with. From then on
        position() and length() are that song's; until then they are the
        end of the song before. */
    std::function<void (juce::int64 tag)> onJoined;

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
        startSeconds (clamped to the song), at its own `level` (a linear gain,
        from loudness levelling) from its first sample. Keeps the playing
        state. False, with nothing changed, when the file cannot be decoded
        or is empty. */
    bool load (const juce::File& file, double startSeconds, float level = 1.0f);

    /** Opens the song that is to follow the current one when it ends, from
        its start, gaplessly or overlapping the current one's last
        `crossfadeSeconds`, at its own `level` from its first sample; `tag`
        comes back through onJoined. A song primed
        before and not yet reached is dropped. False, with nothing primed,
        when the file cannot be decoded or is empty. */
    bool primeNext (const juce::File& file, double crossfadeSeconds, juce::int64 tag, float level = 1.0f);
    /** Drops the primed song, unless the render thread has already reached it. */
    void dropNext();
    /** Whether a song is primed and has not been reached yet. */
    bool hasPrimedNext() const;
    /** The render thread has gone on into a primed song and onJoined has
        not been called yet. Message thread. */
    bool hasUnreportedJoin() const noexcept { return joins.load() != joinsReported; }

    /** Starts or resumes; after the end of a song, starts it again from 0. */
    void play();
    /** Fades out and holds the position. */
    void pause();
    /** Stops and drops the loaded songs; length() is 0 afterwards. */
    void stop();

    /** Moves the playhead, clamped to the song. */
    void seek (double seconds);

    double position() const;
    double length() const noexcept;
    bool isPlaying() const noexcept { return playing.load(); }
    bool hasSong() const noexcept { return lengthSeconds.load() > 0.0; }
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
        juce::int64 tag = 0;
        float level = 1.0f;
    };

    using TrackList = std::vector<std::unique_ptr<LoadedTrack>>;

    void timerCallback() override;
    /** Runs the timer that relays what the render thread did; it stops by
        itself once nothing plays. */
    void wake();

    /** With a `rate` (not 0) other than the file's, the track is converted
        to that rate as it is read ahead. */
    std::unique_ptr<LoadedTrack> openTrack (const juce::File& file, double startSeconds, double rate = 0.0);
    void handOver();                 // under lock
    void restartChainWith (std::unique_ptr<LoadedTrack> track); // under lock
    void retire (std::unique_ptr<LoadedTrack> track); // under lock
    void renderBlock (int start, int numSamples); // under lock
    void renderAcrossJoins (int numSamples); // under lock
    bool readAheadHolds (int numSamples);    // under lock
    void followPlayhead();           // under lock
    void noteJoin (juce::int64 newSongStart, std::optional<double> lengthBefore = std::nullopt); // under lock
    void chainPrimed();              // under lock
    juce::int64 currentEnd() const;  // under lock
    void deleteRetiredTracks();
    bool deviceIsOpen() const;

    juce::AudioDeviceManager devices;
    juce::AudioFormatManager formatManager;
    juce::TimeSliceThread readAheadThread { "Audio read-ahead" };

    juce::CriticalSection lock;
    std::unique_ptr<LoadedTrack> current;
    std::unique_ptr<LoadedTrack> pending;
    // The song primed to follow `current` (or `pending`, once that is
    // current); in the chain unless its rate differs, in which case the
    // render path restarts for it at the join.
    std::unique_ptr<LoadedTrack> primed;
    bool primedRestarts = false;
    double primedSeconds = 0.0; // the crossfade into it
    // The song that played before a crossfade, heard until its end.
    std::unique_ptr<LoadedTrack> outgoing;
    TrackList retired;
    SongChain chain;
    double chainRate = 44100.0;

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

    // The current song's length and rate, and the stream sample of its first
    // sample; changed by load() and by the render thread at a join.
    std::atomic<double> lengthSeconds { 0.0 };
    std::atomic<double> fileSampleRate { 44100.0 };
    std::atomic<juce::int64> songStart { 0 };
    std::atomic<int> joins { 0 };
    // Until the owner has heard of a join, position() and length() stay
    // those of the song it knows, at its end.
    std::atomic<double> lengthBeforeJoin { 0.0 };
    std::atomic<juce::int64> joinedTag { 0 };
    int joinsReported = 0;
    bool reportedPlaying = false;
    // A play and a pause between two ticks leave `playing` as the tick last
    // saw it; the change is still owed to the listener.
    bool playStateOwed = false;
    int quietTicks = 0;
    juce::String openError;

    JUCE_DECLARE_NON_COPYABLE (AudioEngine)
};
} // namespace zelvo
