/*
 * Checks that AudioEngine's render callback makes no heap allocation, both in steady playback and
 * right after each control change. AllocationCounter replaces the engine as the device's callback,
 * forwards every call to it and counts the allocations made during each render. The test thread
 * reads and resets that count between steps, after waiting for enough rendered blocks.
 */
#include "AllocationCounter.h"
#include "PlaybackSignals.h"

#include "playback/AudioEngine.h"
#include "support/AlsaCapture.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace zelvo
{
namespace
{
namespace signals = test::signals;

/** Stands between the device and the engine and counts the allocations made
    while the engine renders. */
class AllocationCounter : public juce::AudioIODeviceCallback
{
public:
    explicit AllocationCounter (AudioEngine& e) : engine (e) {}

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        test::ScopedAllocationCounter counter;
        engine.audioDeviceIOCallbackWithContext (in, numIn, out, numOut, numSamples, context);
        allocations += counter.count();
        ++blocks;
    }

    // Forwarded so the engine still prepares and releases as it would if the device called it
    // directly.
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { engine.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { engine.audioDeviceStopped(); }

    /** Allocations since the last call. */
    long takeAllocations() { return allocations.exchange (0); }

    std::atomic<long> blocks { 0 };

private:
    AudioEngine& engine;
    std::atomic<long> allocations { 0 };
};

TEST (RenderAllocation, RenderingAllocatesNothing)
{
    constexpr double rate = 48000.0;
    test::TempFolder songs;
    const auto first = songs.file ("first.wav");
    const auto second = songs.file ("second.wav");
    // The first song is at 44.1 kHz against a 48 kHz device and the second at 48 kHz, so the last
    // step moves from a rate that differs from the device's to one that matches.
    ASSERT_TRUE (test::writeWavFile (first, signals::randomTones (1, 6.0, 44100.0), 44100.0));
    ASSERT_TRUE (test::writeWavFile (second, signals::randomTones (2, 6.0, rate), rate));

    test::AlsaCapture capture;
    AudioEngine engine;
    engine.openDevice (test::AlsaCapture::defaultDeviceState (rate));
    AllocationCounter counter (engine);
    // Every render from here on passes through the counter; it is removed again at the end, before
    // the counter goes out of scope.
    engine.deviceManager().removeAudioCallback (&engine);
    engine.deviceManager().addAudioCallback (&counter);

    ASSERT_TRUE (engine.load (first, 0.0));
    engine.play();
    ASSERT_TRUE (test::waitUntil ([&] { return counter.blocks > 20; }));
    // Allocations made while loading and starting are dropped: only the steps below are judged.
    counter.takeAllocations();

    struct Step
    {
        const char* name;
        std::function<void()> action;
    };
    const Step steps[] {
        { "steady playback", [] {} },
        { "volume and mute", [&] { engine.setGain (0.3f); engine.setMuted (true); } },
        { "unmute", [&] { engine.setMuted (false); } },
        { "pause", [&] { engine.pause(); } },
        { "resume", [&] { engine.play(); } },
        { "seek", [&] { engine.seek (3.0); } },
        { "equaliser", [&] { engine.equaliser().setGain (4, 6.0f); } },
        { "speed without keylock", [&] { engine.speedProcessor().setKeylock (false); engine.speedProcessor().setSpeed (1.25); } },
        { "speed with keylock", [&] { engine.speedProcessor().setKeylock (true); } },
        { "normal speed", [&] { engine.speedProcessor().setSpeed (1.0); } },
        { "next song", [&] { engine.load (second, 0.0); } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        step.action();
        const long startBlock = counter.blocks;
        // Waits for more than 15 blocks after the change, so several blocks render with it in
        // place before the count is read.
        ASSERT_TRUE (test::waitUntil ([&] { return counter.blocks > startBlock + 15; }));
        EXPECT_EQ (counter.takeAllocations(), 0);
    }

    engine.deviceManager().removeAudioCallback (&counter);
}
} // namespace
} // namespace zelvo
