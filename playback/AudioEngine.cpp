#include "playback/AudioEngine.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "decode/AudioReaderFactory.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr int minimumScratchFrames = 4096;
constexpr double readAheadSeconds = 4.0;
constexpr int readAheadBlockFrames = 1024;
constexpr double fastFadeSeconds = 0.008;
constexpr double slowFadeSeconds = 0.25;
constexpr int readAheadStopTimeoutMs = 10000;
constexpr int timerHz = 30;

// Enough room that retiring a song on the render thread never has to grow
// the list between two timer ticks, however fast songs are changed.
constexpr size_t retiredCapacity = 16;

double finiteOr (double value, double fallback)
{
    return std::isfinite (value) ? value : fallback;
}

// The kind of file by its extension: enough to see which format fails,
// without naming the user's file.
juce::String describeFormat (const juce::File& file)
{
    const auto extension = audioFileExtension (file.getFullPathName());
    return extension.isEmpty() ? juce::String ("no extension") : extension;
}

void clip (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float v = samples[i];
        samples[i] = std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
    }
}
} // namespace

AudioEngine::AudioEngine()
{
    formatManager.registerBasicFormats();
    readAheadThread.startThread (juce::Thread::Priority::high);
    scratch.setSize (2, minimumScratchFrames);
    retired.reserve (retiredCapacity);
    startTimerHz (timerHz);
}

AudioEngine::~AudioEngine()
{
    stopTimer();
    devices.removeAudioCallback (this);
    devices.closeAudioDevice();

    {
        const juce::ScopedLock sl (lock);
        speed.setSource (nullptr, 44100.0);
        current.reset();
        pending.reset();
        retired.clear();
    }

    ThreadStop::stopAndWait (readAheadThread, readAheadStopTimeoutMs);
}

juce::String AudioEngine::openDevice (const juce::String& savedState)
{
    std::unique_ptr<juce::XmlElement> state;
    if (savedState.isNotEmpty())
        state = juce::parseXML (savedState);

    openError = devices.initialise (0, 2, state.get(), true, {}, nullptr);
    if (openError.isEmpty() && devices.getCurrentAudioDevice() == nullptr)
        openError = "no audio output device was found";
    devices.addAudioCallback (this);

    // The engine goes on without sound; the player shows the reason.
    if (openError.isNotEmpty())
        Log::warning ("audio", "Couldn't open the audio device: " + openError);
    return openError;
}

juce::String AudioEngine::deviceState() const
{
    if (auto state = devices.createStateXml())
        return state->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return {};
}

bool AudioEngine::deviceIsOpen() const
{
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && device->isPlaying();
}

void AudioEngine::wake()
{
    quietTicks = 0;
    if (! isTimerRunning())
        startTimerHz (timerHz);
}

bool AudioEngine::load (const juce::File& file, double startSeconds)
{
    wake();
    auto reader = createAudioReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
    {
        const auto why = reader == nullptr ? "no decoder could open it" : "it holds no audio";
        Log::info ("playback", "Couldn't play a file (" + describeFormat (file) + "): " + why);
        Log::debug ("playback", "The file that couldn't be played: " + file.getFullPathName());
        return false;
    }

    auto track = std::make_unique<LoadedTrack>();
    track->sampleRate = reader->sampleRate;
    track->lengthInSamples = reader->lengthInSamples;

    const double songSeconds = (double) track->lengthInSamples / track->sampleRate;
    const double start = juce::jlimit (0.0, songSeconds, finiteOr (startSeconds, 0.0));
    track->startSample = (juce::int64) (track->sampleRate * start);

    track->readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    track->buffered = std::make_unique<juce::BufferingAudioSource> (track->readerSource.get(), readAheadThread, false,
                                                                    (int) (track->sampleRate * readAheadSeconds), 2, false);
    track->buffered->prepareToPlay (readAheadBlockFrames, track->sampleRate);
    track->buffered->setNextReadPosition (track->startSample);

    lengthSeconds = songSeconds;
    fileSampleRate = track->sampleRate;
    pendingPosition = (double) track->startSample / track->sampleRate;
    switchPending.store (true);
    seekRequest.store (-1);
    atEnd.store (false);

    const juce::ScopedLock sl (lock);
    if (pending != nullptr)
        retire (std::move (pending));
    pending = std::move (track);

    // No render call will come to take it over.
    if (! deviceIsOpen())
        handOver();

    return true;
}

void AudioEngine::play()
{
    wake();
    if (lengthSeconds <= 0.0)
        return;

    if (atEnd.exchange (false))
        seekRequest.store (0);

    if (! playing.exchange (true))
        playStateOwed = true;
}

void AudioEngine::pause()
{
    wake();
    if (playing.exchange (false))
        playStateOwed = true;
}

void AudioEngine::stop()
{
    wake();
    if (playing.exchange (false))
        playStateOwed = true;

    std::unique_ptr<LoadedTrack> oldCurrent, oldPending;
    {
        const juce::ScopedLock sl (lock);
        oldCurrent = std::move (current);
        oldPending = std::move (pending);
        speed.setSource (nullptr, 44100.0);
        speed.seek (0);
        switchPending.store (false);
        seekRequest.store (-1);
        atEnd.store (false);
        lengthSeconds = 0.0;
    }
    // The songs (and their read-ahead) are freed here, outside the lock.
}

void AudioEngine::seek (double seconds)
{
    wake();
    if (lengthSeconds <= 0.0)
        return;

    atEnd.store (false);
    const double target = juce::jlimit (0.0, lengthSeconds, finiteOr (seconds, 0.0));
    seekRequest.store ((juce::int64) (target * fileSampleRate));
}

double AudioEngine::position() const
{
    // A seek made while a new song waits for the render thread belongs to
    // that song (load() clears older requests), so it is reported first.
    const auto requested = seekRequest.load();
    if (requested >= 0)
        return (double) requested / fileSampleRate;

    if (switchPending.load())
        return pendingPosition;

    // The playhead passes the end by up to one block before the end is noticed.
    const double playhead = speed.playhead() / fileSampleRate;
    return lengthSeconds > 0.0 ? juce::jmin (playhead, lengthSeconds) : playhead;
}

void AudioEngine::setGain (float newGain) noexcept
{
    if (std::isfinite (newGain))
        targetGain.store (juce::jlimit (0.0f, 1.0f, newGain));
}

void AudioEngine::retire (std::unique_ptr<LoadedTrack> track)
{
    retired.push_back (std::move (track));
    retiredWaiting.store (true);
}

void AudioEngine::handOver()
{
    if (current != nullptr)
        retire (std::move (current));

    current = std::move (pending);
    speed.setSource (current->buffered.get(), current->sampleRate);
    speed.seek (current->startSample);

    fadeLevel = 0.0f;
    fastFadeIn = false;
    switchPending.store (false);
}

void AudioEngine::renderBlock (int numSamples)
{
    speed.process (scratch, 0, numSamples);
    eq.process (scratch, 0, numSamples);
}

void AudioEngine::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                    float* const* outputChannelData, int numOutputChannels,
                                                    int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[ch], numSamples);

    const juce::ScopedLock sl (lock);

    if (numSamples <= 0 || numSamples > scratch.getNumSamples())
        return;

    scratch.clear (0, numSamples);

    const float blockGain = muted.load() ? 0.0f : targetGain.load();
    const float fastStep = (float) (numSamples / (deviceSampleRate * fastFadeSeconds));
    const float slowStep = (float) (numSamples / (deviceSampleRate * slowFadeSeconds));
    const auto requested = seekRequest.load();

    if (pending != nullptr || requested >= 0)
    {
        // The old material ends in silence within this block.
        if (current != nullptr && fadeLevel > 0.0f)
        {
            renderBlock (numSamples);
            scratch.applyGainRamp (0, numSamples, fadeLevel * lastGain, 0.0f);
        }

        if (pending != nullptr)
            handOver();

        if (requested >= 0 && current != nullptr)
            speed.seek (requested);

        if (requested >= 0)
        {
            auto expected = requested;
            seekRequest.compare_exchange_strong (expected, -1);
        }

        fadeLevel = 0.0f;
        fastFadeIn = false;
    }
    else if (current != nullptr && ! atEnd.load() && (playing.load() || fadeLevel > 0.0f))
    {
        renderBlock (numSamples);

        float step;
        if (playing.load())
        {
            if (fadeLevel == 0.0f)
                fastFadeIn = true;
            step = fastFadeIn ? fastStep : slowStep;
        }
        else
        {
            fastFadeIn = false;
            step = -slowStep;
        }

        const float newLevel = juce::jlimit (0.0f, 1.0f, fadeLevel + step);
        scratch.applyGainRamp (0, numSamples, fadeLevel * lastGain, newLevel * blockGain);
        fadeLevel = newLevel;
        if (fadeLevel >= 1.0f)
            fastFadeIn = false;

        if (speed.playhead() >= (double) current->lengthInSamples)
            atEnd.store (true);
    }

    lastGain = blockGain;

    for (int ch = 0; ch < 2; ++ch)
        clip (scratch.getWritePointer (ch), numSamples);

    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::copy (outputChannelData[ch], scratch.getReadPointer (ch == 0 ? 0 : 1), numSamples);
}

void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const juce::ScopedLock sl (lock);

    const double rate = device->getCurrentSampleRate();
    if (rate > 0.0)
        deviceSampleRate = rate;

    const int blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    const int frames = juce::jmax (minimumScratchFrames, 2 * blockSize);
    if (scratch.getNumSamples() != frames)
        scratch.setSize (2, frames);

    speed.prepare (deviceSampleRate, blockSize);
    eq.prepare (deviceSampleRate);
}

void AudioEngine::audioDeviceStopped()
{
}

void AudioEngine::deleteRetiredTracks()
{
    TrackList doomed;
    {
        const juce::ScopedLock sl (lock);
        doomed.reserve (retired.size());
        for (auto& track : retired)
            doomed.push_back (std::move (track));
        retired.clear(); // keeps its capacity for the render thread
    }
    // Freed here: stopping a song's read-ahead may wait for the decoder.
}

void AudioEngine::timerCallback()
{
    if (retiredWaiting.exchange (false))
        deleteRetiredTracks();

    if (atEnd.load() && playing.load())
    {
        playing.store (false);
        reportedPlaying = false;
        if (onFinished)
            onFinished();
    }

    const bool nowPlaying = playing.load();
    if (nowPlaying != reportedPlaying || playStateOwed)
    {
        reportedPlaying = nowPlaying;
        playStateOwed = false;
        if (onPlayStateChanged)
            onPlayStateChanged();
    }

    // Nothing can change on the render thread while nothing plays and no
    // switch is under way; the next call from this thread wakes the timer
    // again. A second of quiet first lets fades and hand-overs finish.
    const bool settled = ! nowPlaying && ! switchPending.load() && ! retiredWaiting.load();
    quietTicks = settled ? quietTicks + 1 : 0;
    if (quietTicks > timerHz)
        stopTimer();
}
} // namespace zelvo
