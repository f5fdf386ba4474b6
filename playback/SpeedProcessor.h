#pragma once

#include "playback/SincResampler.h"
#include "playback/TimeStretcher.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace zelvo
{
/** The render-path stage between the song's read-ahead buffer and the
    equaliser: pulls audio at the file's rate and delivers it at the device's
    rate at the chosen speed.

    With keylock off the song is resampled faster or slower, so pitch follows
    speed like a turntable. With keylock on and a speed other than 1 the
    resampled signal goes through the time-stretcher, which changes tempo and
    keeps pitch. Switching between the two cross-fades over one block. The
    playhead counts file samples consumed at the chosen speed.

    speed and keylock may be set from any thread and take effect at the next
    block; everything else runs on the render thread under the engine's lock.
    All buffers are allocated at construction and in prepare(). */
class SpeedProcessor
{
public:
    static constexpr double minSpeed = 0.25;
    static constexpr double maxSpeed = 4.0;

    SpeedProcessor();

    /** Adopts the device rate and restarts reading at the playhead. */
    void prepare (double newDeviceSampleRate, int blockSize);

    /** The song's audio (not owned; null when nothing is loaded) and its rate.
        Changes nothing else: a seek normally follows. */
    void setSource (juce::PositionableAudioSource* newSource, double newFileSampleRate);

    /** Restarts reading at this file sample. */
    void seek (juce::int64 fileSample);

    /** Fills numSamples frames of the first two channels from startSample and
        clears any further channels; advances the playhead. */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Position in file samples. Any thread. */
    double playhead() const noexcept { return playheadSamples.load(); }

    /** How far the playhead moves for each frame delivered at the current
        speed. Render thread. */
    double playheadPerFrame() const noexcept { return fileRate / deviceRate * speedFactor.load(); }

    /** Clamped to 0.25 ... 4; a value that is not a number is ignored. */
    void setSpeed (double newSpeed);
    double speed() const noexcept { return speedFactor.load(); }

    void setKeylock (bool on) noexcept { keylock.store (on); }
    bool isKeylockOn() const noexcept { return keylock.load(); }

    /** Whether the last block went through the time-stretcher (render thread). */
    bool isStretching() const noexcept { return stretchActive == 1; }

    double deviceSampleRate() const noexcept { return deviceRate; }
    double fileSampleRate() const noexcept { return fileRate; }

private:
    void restartAt (juce::int64 fileSample);
    void renderBlock (float* const* out, int n);
    void ensureBlendSize (int frames);

    void resampleAhead (int frames, double ratio);
    void fillInput (int frames);

    int resampledAhead() const noexcept { return writePos - readPos; }
    void copyResampled (float* const* destination, int n);
    void stretchFromReadPos (int inputFrames, float* const* destination, int n);
    void primeStretcher (int frames);
    void crossFadeFromBlend (float* const* out, int n);

    juce::PositionableAudioSource* source = nullptr;
    double fileRate = 44100.0;
    double deviceRate = 48000.0;

    // Source audio at the file rate: history the resampler reads behind its
    // position, then unconsumed frames [inputPos, inputEnd).
    juce::AudioBuffer<float> input;
    int inputPos = 0;
    int inputEnd = 0;
    SincResampler resampler;

    // Audio at the device rate, with history kept behind readPos so that
    // leaving the stretched mode can rewind by the stretcher's latency.
    juce::AudioBuffer<float> resampled;
    int readPos = 0;
    int writePos = 0;

    TimeStretcher stretch;
    int stretchActive = 0;
    bool needsOutputSeek = false;
    double fraction = 0.0;

    juce::AudioBuffer<float> blend;
    juce::AudioBuffer<float> spareChannel; // stands in for a missing second output channel

    std::atomic<double> speedFactor { 1.0 };
    std::atomic<bool> keylock { true };
    std::atomic<double> playheadSamples { 0.0 };
};
} // namespace zelvo
