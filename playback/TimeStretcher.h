#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace zelvo
{
/** The keylock time-stretcher: changes tempo, keeps pitch. A thin adapter
    over Rubber Band's real-time stretcher that gives the speed processor
    exactly what it works with:

    - prime at a position: after outputSeek() with outputSeekLength(speed)
      frames that start at input position X, the next output frame is X;
    - process(c input frames -> exactly n output frames), with a small output
      FIFO absorbing the stretcher's hop-sized bursts;
    - latencies that keep that mapping exact: the next output frame always
      corresponds to the input position (frames fed so far) minus
      inputLatency() + speed x outputLatency().

    configure() allocates; everything else is real-time safe. */
class TimeStretcher
{
public:
    /** The Rubber Band set-ups that were measured against each other; see
        TimeStretcher.cpp for the figures behind the choice. */
    enum class Engine
    {
        faster,            // R2, standard window
        fasterShortWindow, // R2, short window
        finer,             // R3, full multi-resolution
        finerShortWindow   // R3, single short window
    };

    static const Engine chosenEngine;

    explicit TimeStretcher (Engine engine = chosenEngine);
    ~TimeStretcher();

    TimeStretcher (const TimeStretcher&) = delete;
    TimeStretcher& operator= (const TimeStretcher&) = delete;

    /** Builds the stretcher for this many channels at this rate (only when
        either changed) and sizes the FIFO for calls of up to maxOutputFrames.
        Leaves it reset. Not for the render thread. */
    void configure (int numChannels, double sampleRate, int maxOutputFrames);
    bool isConfigured() const noexcept { return stretcher != nullptr; }

    /** Forgets all audio. Until the next outputSeek the output starts from
        silence. */
    void reset();

    /** Tempo factor: input frames consumed per output frame. Clamped to
        0.25 ... 4. */
    void setSpeed (double speed);
    double speed() const noexcept { return stretchSpeed; }

    /** Input frames the stretcher looks ahead of the frame it outputs next. */
    int inputLatency() const noexcept { return inLatency; }
    /** Output frames held between the stretcher and the caller. */
    int outputLatency() const noexcept { return outLatency; }
    /** Frames outputSeek() wants: inputLatency + speed x outputLatency. */
    int outputSeekLength (double atSpeed) const noexcept;

    /** Restarts the stream so that the next output frame is the first of these
        input frames (normally outputSeekLength(speed) of them). */
    void outputSeek (const float* const* input, int numFrames);

    /** Feeds numInputFrames and writes exactly numOutputFrames; frames the
        stretcher has not produced yet come out as silence and are counted. */
    void process (const float* const* input, int numInputFrames, float* const* output, int numOutputFrames);

    /** Output frames produced but not yet handed out. */
    int bufferedFrames() const noexcept { return fifoEnd - fifoStart; }

    /** Output frames that had to be filled with silence since configure(). */
    juce::int64 underrunFrames() const noexcept { return underruns; }

private:
    void feed (const float* const* input, int numFrames);
    void collectOutput();

    const Engine engine;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    int channels = 0;
    double rate = 0.0;
    double stretchSpeed = 1.0;

    int inLatency = 0;
    int outLatency = 0;

    juce::AudioBuffer<float> fifo;
    int fifoStart = 0;
    int fifoEnd = 0;
    int discardPending = 0;

    juce::AudioBuffer<float> silence;
    juce::HeapBlock<const float*> chunkPointers;
    juce::HeapBlock<float*> writePointers;
    juce::int64 underruns = 0;
};
} // namespace zelvo
