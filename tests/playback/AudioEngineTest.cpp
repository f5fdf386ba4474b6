/*
 * Drives AudioEngine into a captured ALSA device and checks what the device actually played, not
 * what the engine reports. Playback pairs an engine with the capture. A test loads and plays,
 * waits with playOn for device time, then calls finish, which destroys the engine and returns the
 * captured buffer. Most checks first find the onset, the first sounding frame, and then measure
 * tone amplitudes, peaks or correlations in windows placed relative to it, since the device's
 * start latency varies. Tests without a device use AlsaCapture::withoutDevices and check only the
 * engine's own state, its play-state reports and its log lines.
 */
#include "DecoderFixtures.h"
#include "PlaybackSignals.h"

#include "playback/AudioEngine.h"
#include "playback/PlayQueue.h"
#include "playback/SongTransitions.h"
#include "support/AlsaCapture.h"
#include "support/ApeWriter.h"
#include "support/LogCapture.h"
#include "support/OpenFiles.h"
#include "support/ShortenWriter.h"
#include "support/Subprocess.h"
#include "support/TakWriter.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using test::AlsaCapture;
namespace signals = test::signals;

// Every analysis below assumes the captured audio is at this rate, including dominantStep's tone
// measurements.
constexpr double deviceRate = 48000.0;

/** An engine playing into a captured ALSA device. */
struct Playback
{
    // By default this opens the capture's default device at deviceRate. extraDevices adds named
    // devices, such as the four-output one.
    explicit Playback (const juce::String& state = AlsaCapture::defaultDeviceState (deviceRate),
                       const std::vector<AlsaCapture::Device>& extraDevices = {})
        : capture (extraDevices)
    {
        // Set before the device opens and any song loads, so no end of a song goes uncounted.
        engine->onFinished = [this] { ++finishedCount; };
        // Empty strings from both calls mean the device opened cleanly. A failure is recorded, but
        // construction goes on.
        EXPECT_EQ (engine->openDevice (state), juce::String());
        EXPECT_EQ (engine->deviceError(), juce::String());
    }

    /** Loads the song from its start, plays it and lets the device play it a while. */
    bool start (const juce::File& song, int milliseconds, const std::string& device = "default")
    {
        // A failed load returns before play, so the caller sees false and nothing starts.
        if (! engine->load (song, 0.0))
            return false;
        engine->play();
        return playOn (milliseconds, device);
    }

    /** Waits until the device has taken this much more audio, whatever the
        engine gives it meanwhile. */
    bool playOn (int milliseconds, const std::string& device = "default")
    {
        // Converts milliseconds to seconds and waits on frames the device has taken at its current
        // rate, not on wall time.
        return capture.waitUntilPlayed (milliseconds / 1000.0, rate(), device);
    }

    /** Closes the device and returns everything it played. */
    juce::AudioBuffer<float> finish (const std::string& device = "default")
    {
        // The engine is destroyed first, which closes the device before the capture is read. Any
        // use of engine after finish would dereference null.
        engine.reset();
        return capture.captured (device);
    }

    double rate() const
    {
        // There is no device when none could be opened, and the rate is then 0.
        auto* device = engine->deviceManager().getCurrentAudioDevice();
        return device != nullptr ? device->getCurrentSampleRate() : 0.0;
    }

    AlsaCapture capture;
    // Declared after capture, so on destruction the engine goes first. A unique_ptr, so finish can
    // destroy it early.
    std::unique_ptr<AudioEngine> engine = std::make_unique<AudioEngine>();
    int finishedCount = 0;
};

class AudioEngineTest : public ::testing::Test
{
protected:
    // A bit depth of 16 by default. Values beyond full scale need 32, as the clipping test uses,
    // because 16-bit samples cannot hold them.
    juce::File writeSong (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate, int bits = 16)
    {
        const auto file = songs.file (name);
        EXPECT_TRUE (test::writeWavFile (file, audio, rate, bits));
        return file;
    }

    test::TempFolder songs;
};

// For example, 5 ms at 48000 Hz gives 240 frames and 2.5 ms gives 120.
int msToFrames (double ms, double rate)
{
    return (int) std::lround (ms * rate / 1000.0);
}

// One second of each tone in turn, so that what is heard tells where the
// playhead is.
constexpr double toneSteps[] { 440.0, 660.0, 880.0 };

// Three seconds, each tone copied in at a whole-second offset: at 44100 Hz, the offsets are 0,
// 44100 and 88200.
juce::AudioBuffer<float> toneStepsSong (double rate)
{
    juce::AudioBuffer<float> audio (2, (int) (3 * rate));
    for (int second = 0; second < 3; ++second)
    {
        const auto part = signals::tone (toneSteps[second], 0.5f, 1.0, rate);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, second * (int) rate, part, ch, 0, part.getNumSamples());
    }
    return audio;
}

// Which of the steps' tones is loudest in `window` frames of `played` from `at`.
int dominantStep (const juce::AudioBuffer<float>& played, int at, int window)
{
    // Compares channel 0 only. A tie keeps the lower step, so silence reads as step 0.
    int best = 0;
    for (int t = 1; t < 3; ++t)
        if (signals::toneAmplitude (played, 0, at, window, toneSteps[t], deviceRate)
            > signals::toneAmplitude (played, 0, at, window, toneSteps[best], deviceRate))
            best = t;
    return best;
}

TEST_F (AudioEngineTest, SongArrivesResampledToTheDeviceRate)
{
    // A 44.1 kHz song on a 48 kHz device.
    constexpr double songRate = 44100.0;
    // Two seconds of random tones from seed 7, written as 32-bit and resampled by sox to 48 kHz as
    // the reference.
    const auto source = signals::randomTones (7, 2.0, songRate);
    const auto song = writeSong ("song.wav", source, songRate, 32);

    const auto reference = songs.file ("reference.wav");
    test::Subprocess sox ({ test::DecoderFixtures::findProgram ("sox"), song.getFullPathName().toStdString(), "-r", "48000",
                            reference.getFullPathName().toStdString() });
    // sox must exit with code 0 within 30 s.
    ASSERT_EQ (sox.waitForExit (30000), std::optional<int> (0));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (reference));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> expected (2, (int) reader->lengthInSamples);
    reader->read (&expected, 0, expected.getNumSamples(), 0, true, true);

    Playback playback;
    ASSERT_EQ (playback.rate(), deviceRate);
    ASSERT_TRUE (playback.engine->load (song, 0.0));
    playback.engine->play();
    // Waits for onFinished, so the whole song has been played.
    ASSERT_TRUE (test::waitUntil ([&] { return playback.finishedCount > 0; }));
    EXPECT_FALSE (playback.engine->isPlaying());
    const auto played = playback.finish();

    // Every later position is taken relative to this first sounding frame.
    const int onset = signals::firstAbove (played, 0);
    ASSERT_GE (onset, 0);

    // The whole song, at the device rate: 2 s from first to last sound.
    EXPECT_NEAR (signals::lastAbove (played, 0, 1.0e-3f) - onset, 2.0 * deviceRate, 0.01 * deviceRate);

    // Each channel carries its own part of the song, in step with the reference.
    for (int ch = 0; ch < 2; ++ch)
    {
        SCOPED_TRACE (ch);
        // 24000 frames, half a second into the song.
        const int at = (int) (0.5 * deviceRate);
        // Searches offsets within 2000 frames of where the reference's window of 8192 frames at
        // `at` should appear. match.offset is the best fit in played.
        const auto match = signals::bestMatch (played, ch, onset + at - 2000, onset + at + 2000, expected, ch, at, 8192);
        EXPECT_GT (match.correlation, 0.99);
        EXPECT_NEAR (match.offset - at, onset, 600); // the first block may be lost to the fade-in

        // The same place against the other reference channel: a low correlation shows the channels
        // are neither swapped nor mixed.
        const auto crossed = signals::bestMatch (played, ch, match.offset, match.offset, expected, 1 - ch, at, 8192);
        EXPECT_LT (crossed.correlation, 0.3);
    }
}

TEST_F (AudioEngineTest, VolumeZeroAndMuteGiveExactSilence)
{
    const auto song = writeSong ("tone.wav", signals::tone (440.0, 0.5f, 5.0, deviceRate), deviceRate);

    // Two ways to silence, each tried with a fresh Playback.
    const std::function<void (AudioEngine&)> silencers[] {
        [] (AudioEngine& engine) { engine.setGain (0.0f); },
        [] (AudioEngine& engine) { engine.setMuted (true); },
    };

    for (const auto& silence : silencers)
    {
        Playback playback;
        // 400 ms of full level before the change.
        ASSERT_TRUE (playback.start (song, 400));
        silence (*playback.engine);
        ASSERT_TRUE (playback.playOn (400));
        EXPECT_TRUE (playback.engine->isPlaying());
        const auto played = playback.finish();

        const int onset = signals::firstAbove (played, 0);
        // The last nonzero frame on channel 0, so everything after it is exactly zero.
        const int lastSound = signals::lastAbove (played, 0);
        ASSERT_GE (onset, 0);
        // Full level until the change, which takes one block to fade...
        EXPECT_GT (signals::peak (played, 0, lastSound - 2048, 1024), 0.49f);
        // ...and then nothing but exact zeros, on both channels, for the rest.
        EXPECT_GT (played.getNumSamples() - lastSound, msToFrames (250, deviceRate));
        // The right channel must fall silent at the same frame.
        EXPECT_EQ (signals::lastAbove (played, 1), lastSound);
    }
}

TEST_F (AudioEngineTest, VolumeScalesTheLevel)
{
    const auto song = writeSong ("tone.wav", signals::tone (440.0, 0.5f, 3.0, deviceRate), deviceRate);

    Playback playback;
    // Set before start, so the whole song plays at a quarter of its linear level: 0.5 × 0.25 =
    // 0.125.
    playback.engine->setGain (0.25f);
    ASSERT_TRUE (playback.start (song, 500));
    const auto played = playback.finish();

    const int onset = signals::firstAbove (played, 0);
    ASSERT_GE (onset, 0);
    // The window starts 4800 frames (100 ms) after the onset, past the fade-in, and spans 9600
    // frames (200 ms).
    EXPECT_NEAR (signals::toneAmplitude (played, 0, onset + 4800, 9600, 440.0, deviceRate), 0.125, 0.002);
}

/** Level of a steady 440 Hz tone in windows of 5 ms. */
std::vector<float> envelope (const juce::AudioBuffer<float>& audio, int window)
{
    // The peak of channel 0 in consecutive windows. A last window that is only partly filled is
    // dropped.
    std::vector<float> levels;
    for (int start = 0; start + window <= audio.getNumSamples(); start += window)
        levels.push_back (signals::peak (audio, 0, start, window));
    return levels;
}

TEST_F (AudioEngineTest, PauseFadesOutOverAQuarterSecondAndResumeFadesBackIn)
{
    constexpr float level = 0.5f;
    const auto song = writeSong ("tone.wav", signals::tone (440.0, level, 10.0, deviceRate), deviceRate);

    Playback playback;
    ASSERT_TRUE (playback.start (song, 500));
    playback.engine->pause();
    // Taken when pause is called. The position then advances through the 0.25 s fade-out and
    // holds.
    const double pausedAt = playback.engine->position();
    ASSERT_TRUE (playback.playOn (500));
    EXPECT_FALSE (playback.engine->isPlaying());
    // The fade-out plays on, the position holds still afterwards.
    EXPECT_NEAR (playback.engine->position(), pausedAt + 0.25, 0.03);
    playback.engine->play();
    ASSERT_TRUE (playback.playOn (400));
    const auto played = playback.finish();

    // 240 frames per window.
    const int window = msToFrames (5, deviceRate);
    const auto levels = envelope (played, window);
    const auto full = [&] (size_t i) { return levels[i] > 0.99f * level; };

    // Passes over the silence before the onset, then over the windows at full level. fadeStart is
    // the first window below full after that.
    size_t fadeStart = 0;
    while (fadeStart < levels.size() && ! full (fadeStart))
        ++fadeStart;
    while (fadeStart < levels.size() && full (fadeStart))
        ++fadeStart;
    // The first window whose peak is exactly zero ends the fade-out.
    size_t silent = fadeStart;
    while (silent < levels.size() && levels[silent] > 0.0f)
        ++silent;
    ASSERT_LT (silent, levels.size());

    // Out over 250 ms, linearly...
    EXPECT_NEAR ((double) (silent - fadeStart) * 5.0, 250.0, 15.0);
    // For a linear fade, the middle window sits at half the level: 0.25.
    EXPECT_NEAR (levels[(fadeStart + silent) / 2], level / 2, 0.06);

    // ...silence while paused...
    size_t resumed = silent;
    // The first window that sounds after the pause.
    while (resumed < levels.size() && levels[resumed] == 0.0f)
        ++resumed;
    ASSERT_LT (resumed, levels.size());
    // The pause lasted about 500 ms less the 250 ms fade, so 150 ms leaves room for timing slack.
    EXPECT_GT ((double) (resumed - silent) * 5.0, 150.0);

    // ...and back to full level within one block of the first sound.
    const int firstSound = signals::firstAbove (played, 0, 0.0f, (int) resumed * window - window);
    const int fullAgain = signals::firstAbove (played, 0, 0.99f * level, firstSound);
    // 512 frames for the one-block fade-in, plus 120 frames (2.5 ms) of slack.
    EXPECT_LT (fullAgain - firstSound, 512 + msToFrames (2.5, deviceRate));
}

TEST_F (AudioEngineTest, PlayDuringTheFadeOutFadesBackAtTheSameRate)
{
    constexpr float level = 0.5f;
    const auto song = writeSong ("tone.wav", signals::tone (440.0, level, 10.0, deviceRate), deviceRate);

    Playback playback;
    ASSERT_TRUE (playback.start (song, 500));
    playback.engine->pause();
    // Only 100 of the 250 ms fade pass, so the level should dip to about 0.6 of full. The rise
    // back then also takes about (1 − 0.6) × 250 = 100 ms.
    ASSERT_TRUE (playback.playOn (100));
    playback.engine->play();
    ASSERT_TRUE (playback.playOn (500));
    const auto played = playback.finish();

    const auto levels = envelope (played, msToFrames (5, deviceRate));
    // The onset is converted to an index of 5 ms windows.
    const size_t onset = (size_t) (signals::firstAbove (played, 0) / msToFrames (5, deviceRate));

    // Starts 20 windows (100 ms) after the onset, so the opening fade-in is not taken as the dip.
    size_t lowest = onset + 20;
    for (size_t i = lowest; i < levels.size(); ++i)
        if (levels[i] < levels[lowest])
            lowest = i;

    const float dip = levels[lowest] / level;
    EXPECT_GT (dip, 0.2f); // never silent
    EXPECT_LT (dip, 0.9f); // but it did fade

    size_t fallStart = lowest, riseEnd = lowest;
    // Walks out from the lowest window while the level stays below 99% of full, to find where the
    // dip began and ended.
    while (fallStart > onset && levels[fallStart - 1] < 0.99f * level)
        --fallStart;
    while (riseEnd < levels.size() && levels[riseEnd] < 0.99f * level)
        ++riseEnd;

    const double expectedMs = (1.0 - dip) * 250.0;
    EXPECT_NEAR ((double) (lowest - fallStart) * 5.0, expectedMs, 15.0);
    EXPECT_NEAR ((double) (riseEnd - lowest) * 5.0, expectedMs, 15.0);
}

TEST_F (AudioEngineTest, SeeksAreClampedToTheSong)
{
    const auto song = writeSong ("steps.wav", toneStepsSong (deviceRate), deviceRate);

    Playback playback;
    // A load at 2.2 s starts in the third second, step 2 (880 Hz).
    ASSERT_TRUE (playback.engine->load (song, 2.2));
    playback.engine->play();
    ASSERT_TRUE (playback.playOn (300));

    // A negative seek clamps to 0, and the position reads 0 at once.
    playback.engine->seek (-5.0);
    EXPECT_EQ (playback.engine->position(), 0.0);
    ASSERT_TRUE (playback.playOn (300));

    // A seek past the end clamps to the length, 3 s, and the song finishes, so onFinished fires
    // once.
    playback.engine->seek (1000.0);
    EXPECT_DOUBLE_EQ (playback.engine->position(), 3.0);
    ASSERT_TRUE (test::waitUntil ([&] { return playback.finishedCount == 1; }));
    EXPECT_FALSE (playback.engine->isPlaying());
    ASSERT_TRUE (playback.playOn (300));

    // Play after the end starts the song again from its beginning.
    playback.engine->play();
    // The position is back at 0 as soon as play returns.
    EXPECT_EQ (playback.engine->position(), 0.0);
    ASSERT_TRUE (playback.playOn (300));
    EXPECT_TRUE (playback.engine->isPlaying());
    EXPECT_LT (playback.engine->position(), 0.5);
    const auto played = playback.finish();

    // Heard: the last second, then the first (after the seek to -5), silence
    // after the end, then the first second again.
    const int onset = signals::firstAbove (played, 0);
    ASSERT_GE (onset, 0);
    // Windows of 4800 frames, kept 960 frames from each boundary so that fades there are not
    // measured.
    const int window = msToFrames (100, deviceRate);
    const int margin = msToFrames (20, deviceRate);
    auto dominant = [&] (int at) { return dominantStep (played, at, window); };

    // The longest run of exact zeros on channel 0 after the onset is the silence after the end.
    // gapStart is its first frame.
    int gapStart = 0, gapLength = 0;
    for (int i = onset, run = 0; i < played.getNumSamples(); ++i)
    {
        run = played.getSample (0, i) == 0.0f ? run + 1 : 0;
        if (run > gapLength)
        {
            gapLength = run;
            gapStart = i - run + 1;
        }
    }
    EXPECT_GT (gapLength, msToFrames (250, deviceRate));

    // Step 2 first, from the load at 2.2 s. Step 0 just before the gap, after the seek to −5. Step
    // 0 again after the gap, from the replay.
    EXPECT_EQ (dominant (onset + margin), 2);
    EXPECT_EQ (dominant (gapStart - margin - window), 0);
    EXPECT_EQ (dominant (gapStart + gapLength + margin), 0);
}

// Monkey's Audio seeks to a frame's start and decodes on; Shorten cannot
// seek at all, and starts over for a seek backwards. Both are heard where
// the seeks asked.
TEST_F (AudioEngineTest, SeeksInApeAndShortenFilesAreHeardWhereAsked)
{
    // The files are at 44.1 kHz, so they are also resampled to the device rate.
    constexpr double fileRate = 44100.0;
    const auto pcm = test::toPcm16 (toneStepsSong (fileRate), (int) fileRate);
    const auto ape = songs.file ("steps.ape");
    const auto shn = songs.file ("steps.shn");
    ASSERT_TRUE (test::writeApe (ape, pcm, nullptr, 20000));
    ASSERT_TRUE (test::writeShorten (shn, pcm));

    for (const auto& song : { ape, shn })
    {
        SCOPED_TRACE (song.getFileName());
        Playback playback;
        // 300 ms of step 0, a seek to 2.2 s (step 2), then to 1.3 s (step 1), so the expected
        // order is 0, 2, 1.
        ASSERT_TRUE (playback.start (song, 300));
        playback.engine->seek (2.2);
        ASSERT_TRUE (playback.playOn (300));
        playback.engine->seek (1.3);
        ASSERT_TRUE (playback.playOn (300));
        const auto played = playback.finish();

        // The tones heard in turn, in windows of 50 ms; runs of one window
        // (where a seek falls) are passed over.
        const int window = msToFrames (50, deviceRate);
        std::vector<int> heard;
        int previous = -1, run = 0;
        for (int at = std::max (0, signals::firstAbove (played, 0)); at + window <= played.getNumSamples(); at += window)
        {
            // Quiet windows, where a seek fades, are skipped without breaking the current run.
            if (signals::peak (played, 0, at, window) < 0.1f)
                continue;
            const int best = dominantStep (played, at, window);
            // A tone counts only once two windows in a row agree, and it is added only if it
            // differs from the last one heard. So a window straddling a seek adds nothing, and a
            // long tone is listed once.
            run = best == previous ? run + 1 : 1;
            previous = best;
            if (run == 2 && (heard.empty() || heard.back() != best))
                heard.push_back (best);
        }
        EXPECT_EQ (heard, (std::vector<int> { 0, 2, 1 }));
    }
}

// TAK plays through FFmpeg, from wherever it is loaded or sought to.
TEST_F (AudioEngineTest, ATakSongIsHeardFromWhereItIsSought)
{
    test::TakContent content;
    content.audio = toneStepsSong (deviceRate);
    content.sampleRate = (int) deviceRate;
    content.infoEvery = 4;
    const auto song = songs.file ("steps.tak");
    ASSERT_TRUE (test::writeTak (song, content));

    Playback playback;
    // A load at 1.5 s gives step 1 near the onset, and the seek to 2.5 s gives step 2 at the end.
    ASSERT_TRUE (playback.engine->load (song, 1.5));
    playback.engine->play();
    ASSERT_TRUE (playback.playOn (400));
    playback.engine->seek (2.5);
    ASSERT_TRUE (playback.playOn (400));
    const auto played = playback.finish();

    const int onset = signals::firstAbove (played, 0);
    ASSERT_GE (onset, 0);
    const int window = msToFrames (100, deviceRate);
    EXPECT_EQ (dominantStep (played, onset + msToFrames (20, deviceRate), window), 1);
    // A 100 ms window starting 150 ms before the end of the capture.
    EXPECT_EQ (dominantStep (played, played.getNumSamples() - msToFrames (150, deviceRate), window), 2);
}

TEST_F (AudioEngineTest, TwoQuickLoadsPlayOnlyTheSecond)
{
    const auto first = writeSong ("first.wav", signals::tone (440.0, 0.5f, 3.0, deviceRate), deviceRate);
    const auto second = writeSong ("second.wav", signals::tone (1000.0, 0.5f, 3.0, deviceRate), deviceRate);

    Playback playback;
    // With nothing loaded, play leaves the engine stopped.
    playback.engine->play(); // nothing loaded: does nothing
    EXPECT_FALSE (playback.engine->isPlaying());

    // Loaded but never played: start's load replaces it at once.
    ASSERT_TRUE (playback.engine->load (first, 0.0));
    ASSERT_TRUE (playback.start (second, 500));

    // The first song never played; it has been deleted and let go of its file.
    EXPECT_EQ (test::openDescriptorsFor (first), 0);
    EXPECT_EQ (test::openDescriptorsFor (second), 1);
    const auto played = playback.finish();

    const int onset = signals::firstAbove (played, 0);
    ASSERT_GE (onset, 0);
    const int length = signals::lastAbove (played, 0) - onset;
    // Measured over the whole sounding span: the 1000 Hz tone at full amplitude, the 440 Hz tone
    // next to absent.
    EXPECT_NEAR (signals::toneAmplitude (played, 0, onset, length, 1000.0, deviceRate), 0.5, 0.02);
    EXPECT_LT (signals::toneAmplitude (played, 0, onset, length, 440.0, deviceRate), 0.005);
}

// Between the render thread's join and the owner hearing of it, the owner
// still names the song that has just ended as playing: asking then for what
// follows it must not line up the song that has just begun a second time.
TEST_F (AudioEngineTest, WhatFollowsIsNotLinedUpAgainBeforeAJoinIsHeard)
{
    // Songs of 0.4 s, so the first ends soon after it starts.
    const auto first = writeSong ("first.wav", signals::tone (440.0, 0.5f, 0.4, deviceRate), deviceRate);
    const auto second = writeSong ("second.wav", signals::tone (1000.0, 0.5f, 0.4, deviceRate), deviceRate);
    Playback playback;
    auto& engine = *playback.engine;
    PlayQueue queue;
    // Song ids 1 then 2, with the first current. The lambda maps each id to its file.
    queue.setItems ({ 1, 2 }, 0);
    SongTransitions transitions (engine, queue, [&] (juce::int64 id)
    {
        Song song;
        song.id = id;
        song.path = (id == 1 ? first : second).getFullPathName();
        return std::optional<Song> (song);
    });

    ASSERT_TRUE (engine.load (first, 0.0));
    engine.play();
    // Song 1 is still named as current, so song 2 gets primed to follow.
    transitions.update (1, true);
    ASSERT_TRUE (engine.hasPrimedNext());

    // No message is dispatched here, so the join stays unheard.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // Polls every 2 ms, for up to 10 s, without dispatching messages.
    while (! engine.hasUnreportedJoin() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (2);
    ASSERT_TRUE (engine.hasUnreportedJoin());

    // The same stale update again: song 2 has already started, so nothing may be primed.
    transitions.update (1, true);
    EXPECT_FALSE (engine.hasPrimedNext());
}

TEST_F (AudioEngineTest, PositionRightAfterLoadIsTheStart)
{
    const auto song = songs.file ("long.wav");
    // A 40 s silent stereo file at 44.1 kHz.
    ASSERT_TRUE (test::writeLongSilentWavFile (song, 44100.0, 2, 40 * 44100));

    struct Case
    {
        double start;
        double position;
    };
    // Starts are clamped to between 0 and the 40 s length. Each load on the same engine replaces
    // the one before.
    const Case cases[] { { 30.0, 30.0 }, { -3.0, 0.0 }, { 100.0, 40.0 }, { 12.5, 12.5 } };

    Playback playback;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        ASSERT_TRUE (playback.engine->load (song, c.start));
        // Exact equality, read right after load, before any audio has been rendered.
        EXPECT_EQ (playback.engine->position(), c.position);
        EXPECT_EQ (playback.engine->length(), 40.0);
    }
}

TEST_F (AudioEngineTest, EqualiserIsHeard)
{
    constexpr float level = 0.1f;
    const auto song = writeSong ("tone.wav", signals::tone (1000.0, level, 3.0, deviceRate), deviceRate);

    struct Case
    {
        int band;
        float gainDb;
        bool enabled;
        double expectedDb;
    };
    const Case cases[] {
        { 5, 12.0f, true, 12.0 },   // 1 kHz band, at its centre
        { 5, -12.0f, true, -12.0 },
        { 0, 12.0f, true, 0.0 },    // 32 Hz band: five octaves away
        { 5, 12.0f, false, 0.0 },   // switched off
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.band) + " " + juce::String (c.gainDb) + (c.enabled ? " on" : " off"));
        Playback playback;
        // Both are set before start, so the whole capture is filtered as configured.
        playback.engine->equaliser().setGain (c.band, c.gainDb);
        playback.engine->equaliser().setEnabled (c.enabled);
        ASSERT_TRUE (playback.start (song, 400));
        const auto played = playback.finish();

        const int onset = signals::firstAbove (played, 0);
        ASSERT_GE (onset, 0);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto amplitude = signals::toneAmplitude (played, ch, onset + 4800, 9600, 1000.0, deviceRate);
            // The gain in dB is 20·log10(amplitude / level). For example, +12 dB needs an
            // amplitude near 0.398 from 0.1, within 0.3 dB.
            EXPECT_NEAR (20.0 * std::log10 (amplitude / level), c.expectedDb, 0.3);
        }
    }
}

TEST_F (AudioEngineTest, ADeviceWithMoreChannelsGetsTheRightChannelOnTheRest)
{
    // 440 Hz on the left channel and 1000 Hz on the right.
    const auto song = writeSong ("tones.wav", signals::stereoTones (440.0, 1000.0, 0.5f, 3.0, deviceRate), deviceRate);

    Playback playback (AlsaCapture::deviceState ("Four outputs", deviceRate, 4), { { "quad", "Four outputs", 4 } });
    auto* device = playback.engine->deviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    // All four outputs must be active, or the extra channels would go unchecked.
    ASSERT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 4);

    ASSERT_TRUE (playback.start (song, 400, "quad"));
    const auto played = playback.finish ("quad");
    ASSERT_EQ (played.getNumChannels(), 4);

    const int onset = signals::firstAbove (played, 0);
    ASSERT_GE (onset, 0);
    const int length = 9600;
    EXPECT_NEAR (signals::toneAmplitude (played, 0, onset + 4800, length, 440.0, deviceRate), 0.5, 0.01);
    EXPECT_LT (signals::toneAmplitude (played, 0, onset + 4800, length, 1000.0, deviceRate), 0.005);

    // Channels 1 to 3 must carry the right channel's tone and match channel 1 sample for sample.
    for (int ch = 1; ch < 4; ++ch)
    {
        SCOPED_TRACE (ch);
        EXPECT_NEAR (signals::toneAmplitude (played, ch, onset + 4800, length, 1000.0, deviceRate), 0.5, 0.01);
        // FAIL returns at the first difference, so one bad channel reports once, not for every
        // frame.
        for (int i = 0; i < played.getNumSamples(); ++i)
            if (played.getSample (ch, i) != played.getSample (1, i))
                FAIL() << "channel " << ch << " differs from the right channel at " << i;
    }
}

TEST_F (AudioEngineTest, SamplesBeyondFullScaleAreClippedAndNonNumbersSilenced)
{
    struct Case
    {
        const char* name;
        float value;
        float expected;
    };
    const Case cases[] {
        { "loud", 3.0f, 1.0f },
        { "negative", -3.0f, -1.0f },
        { "nan", std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { "infinite", std::numeric_limits<float>::infinity(), 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The file is 32-bit: 16-bit samples could not hold ±3.
        const auto song = writeSong (juce::String (c.name) + ".wav", signals::constant (c.value, 2.0, deviceRate), deviceRate, 32);

        Playback playback;
        ASSERT_TRUE (playback.start (song, 300));
        const auto played = playback.finish();

        int atExpected = 0;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < played.getNumSamples(); ++i)
            {
                const float v = played.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (v));
                ASSERT_LE (std::abs (v), 1.0f);
                // Counts the samples, over both channels, that are exactly the expected value.
                atExpected += v == c.expected ? 1 : 0;
            }
        }

        // When clipped, over 9600 frames (200 ms) must sit exactly at ±1. For NaN or infinity,
        // every captured sample must be exactly zero, including the silence around the song.
        if (c.expected != 0.0f)
            EXPECT_GT (atExpected, msToFrames (200, deviceRate)); // a steady full-scale stretch
        else
            EXPECT_EQ (atExpected, 2 * played.getNumSamples());
    }
}

TEST_F (AudioEngineTest, WithoutADeviceSongsStillLoadAndReport)
{
    const auto song = songs.file ("long.wav");
    ASSERT_TRUE (test::writeLongSilentWavFile (song, 44100.0, 2, 20 * 44100));
    const auto notMusic = songs.file ("notes.wav");
    notMusic.replaceWithText ("not audio");

    // Run once without opening any device and once after an open that fails.
    for (const bool tryToOpen : { false, true })
    {
        SCOPED_TRACE (tryToOpen ? "no device could be opened" : "no device asked for");
        // Kept alive for the whole iteration, so no device is present throughout.
        auto home = AlsaCapture::withoutDevices();
        AudioEngine engine;
        if (tryToOpen)
            engine.openDevice ({});
        EXPECT_EQ (engine.deviceManager().getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (engine.deviceState(), juce::String());

        // Load, position, length, play and seek all work with no device, and the position reads
        // back exactly what was set.
        ASSERT_TRUE (engine.load (song, 1.5));
        EXPECT_EQ (engine.position(), 1.5);
        EXPECT_EQ (engine.length(), 20.0);
        engine.play();
        EXPECT_TRUE (engine.isPlaying());
        engine.seek (7.25);
        EXPECT_EQ (engine.position(), 7.25);

        // A file that does not decode changes nothing.
        EXPECT_FALSE (engine.load (notMusic, 0.0));
        EXPECT_EQ (engine.length(), 20.0);
        EXPECT_EQ (engine.position(), 7.25);

        // Taken over at once, so a second load leaves only itself.
        ASSERT_TRUE (engine.load (song, 3.0));
        EXPECT_EQ (engine.position(), 3.0);

        // Stop unloads the song, so the length reads 0 and a later play does nothing.
        engine.stop();
        EXPECT_FALSE (engine.isPlaying());
        EXPECT_EQ (engine.length(), 0.0);
        engine.play();
        EXPECT_FALSE (engine.isPlaying());
    }
}
// A listener that is told only what the tick sees would miss a play and a
// pause made between two ticks, and go on showing "playing" while nothing
// plays; each change is reported, in order, with the flag as it is then.
TEST_F (AudioEngineTest, APlayAndAPauseBetweenTwoTicksAreStillReported)
{
    const auto song = songs.file ("long.wav");
    ASSERT_TRUE (test::writeLongSilentWavFile (song, 44100.0, 2, 20 * 44100));
    auto home = AlsaCapture::withoutDevices();
    AudioEngine engine;
    std::vector<bool> heard;
    // Records the flag as it is at each report.
    engine.onPlayStateChanged = [&] { heard.push_back (engine.isPlaying()); };
    ASSERT_TRUE (engine.load (song, 0.0));

    engine.play();
    ASSERT_TRUE (test::waitUntil ([&] { return heard == std::vector<bool> { true }; }));

    // Each pair in one go on the message thread, no tick in between: the
    // flag ends as the last report left it, yet it did change.
    engine.pause();
    engine.play();
    ASSERT_TRUE (test::waitUntil ([&] { return heard.size() == 2; }));
    EXPECT_TRUE (heard.back());

    engine.pause();
    ASSERT_TRUE (test::waitUntil ([&] { return heard.size() == 3; }));
    EXPECT_FALSE (heard.back());

    // Play then pause yields one more report, carrying false.
    engine.play();
    engine.pause();
    ASSERT_TRUE (test::waitUntil ([&] { return heard.size() == 4; }));
    EXPECT_FALSE (heard.back());

    // Nothing more is owed once each change has been told.
    test::runMessageLoopFor (300);
    EXPECT_EQ (heard.size(), 4u);
}

TEST_F (AudioEngineTest, ADeviceThatCannotBeOpenedIsToldAndLogged)
{
    test::LogCapture log;
    auto home = AlsaCapture::withoutDevices();
    AudioEngine engine;

    // With no devices present, openDevice returns a non-empty error, which deviceError then
    // repeats.
    const auto error = engine.openDevice ({});
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_EQ (engine.deviceError(), error);

    const auto warnings = log.linesAt ("warning", "audio");
    ASSERT_EQ (warnings.size(), 1);
    // Line breaks in the error are escaped, so the warning stays on one log line.
    EXPECT_TRUE (warnings[0].endsWith ("Couldn't open the audio device: " + error.replace ("\n", "\\n"))) << warnings[0];
}

TEST_F (AudioEngineTest, ASongThatDoesNotDecodeIsLoggedWithItsPathOnlyAtDebugLevel)
{
    const auto notMusic = songs.file ("private name.wav");
    notMusic.replaceWithText ("not audio");
    const auto empty = songs.file ("empty.wav");
    // A WAV file with zero frames: it opens but holds no audio.
    ASSERT_TRUE (test::writeWavFile (empty, juce::AudioBuffer<float> (2, 0), 44100.0));

    for (const auto level : { LogLevel::info, LogLevel::debug })
    {
        test::LogCapture log (level);
        auto home = AlsaCapture::withoutDevices();
        AudioEngine engine;
        EXPECT_FALSE (engine.load (notMusic, 0.0));
        EXPECT_FALSE (engine.load (empty, 0.0));

        const auto told = log.linesAt ("info", "playback");
        // Both failures are logged at info under "playback", naming only the extension.
        ASSERT_EQ (told.size(), 2);
        EXPECT_TRUE (told[0].endsWith ("Couldn't play a file (.wav): no decoder could open it")) << told[0];
        EXPECT_TRUE (told[1].endsWith ("Couldn't play a file (.wav): it holds no audio")) << told[1];

        const auto mentions = log.lines().joinIntoString ("\n");
        // The full path appears only when the capture's level is debug.
        EXPECT_EQ (mentions.contains (notMusic.getFullPathName()), level == LogLevel::debug);
        EXPECT_EQ (mentions.contains (empty.getFullPathName()), level == LogLevel::debug);
    }
}
} // namespace
} // namespace zelvo
