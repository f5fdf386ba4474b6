#include "playback/AudioEngine.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "decode/AudioReaderFactory.h"
#include "playback/RateConvertedReader.h"
#include "playback/SincResampler.h"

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

// A song's level comes from figures a file or a measurement gave; the engine
// never lifts a song beyond +24 dB whatever it is asked.
float saneLevel (float level) noexcept
{
    return std::isfinite (level) ? juce::jlimit (0.0f, 16.0f, level) : 1.0f;
}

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
        chain.clear();
        current.reset();
        pending.reset();
        primed.reset();
        outgoing.reset();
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

std::unique_ptr<AudioEngine::LoadedTrack> AudioEngine::openTrack (const juce::File& file, double startSeconds, double rate)
{
    auto reader = createAudioReader (formatManager, file);
    if (reader == nullptr || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
    {
        const auto why = reader == nullptr ? "no decoder could open it" : "it holds no audio";
        Log::info ("playback", "Couldn't play a file (" + describeFormat (file) + "): " + why);
        Log::debug ("playback", "The file that couldn't be played: " + file.getFullPathName());
        return nullptr;
    }
    if (rate > 0.0 && rate != reader->sampleRate)
        reader = std::make_unique<RateConvertedReader> (std::move (reader), rate);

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
    return track;
}

bool AudioEngine::load (const juce::File& file, double startSeconds, float level)
{
    wake();
    auto track = openTrack (file, startSeconds);
    if (track == nullptr)
        return false;
    track->level = saneLevel (level);

    // Under the lock: a hand-over of an earlier song that the render thread
    // makes meanwhile clears the flag, which must then be this song's.
    const juce::ScopedLock sl (lock);
    pendingPosition = (double) track->startSample / track->sampleRate;
    switchPending.store (true);
    seekRequest.store (-1);
    atEnd.store (false);
    // Whatever was lined up followed the song being replaced.
    if (primed != nullptr)
    {
        if (chain.holds (1, primed->buffered.get()))
            chain.dropAppended();
        retire (std::move (primed));
    }
    // Under the lock, so that a join the render thread makes meanwhile
    // cannot put the primed song's figures over the new song's.
    lengthSeconds.store ((double) track->lengthInSamples / track->sampleRate);
    fileSampleRate.store (track->sampleRate);
    songStart.store (0);
    if (pending != nullptr)
        retire (std::move (pending));
    pending = std::move (track);

    // No render call will come to take it over.
    if (! deviceIsOpen())
        handOver();

    return true;
}

bool AudioEngine::primeNext (const juce::File& file, double crossfadeSeconds, juce::int64 tag, float level)
{
    dropNext();
    if (lengthSeconds.load() <= 0.0)
        return false;

    // A crossfade mixes both songs at one rate: a song of another rate is
    // converted to the rate of the one it follows as it is read ahead. A
    // gapless join needs no mixing, and the render path restarts at the
    // new song's own rate instead, converting it once rather than twice.
    double rate = 0.0;
    if (crossfadeSeconds > 0.0)
    {
        const juce::ScopedLock sl (lock);
        rate = pending != nullptr ? pending->sampleRate : chainRate;
    }

    auto track = openTrack (file, 0.0, rate);
    if (track == nullptr)
        return false;
    track->tag = tag;
    track->level = saneLevel (level);

    const juce::ScopedLock sl (lock);
    if (current == nullptr && pending == nullptr)
    {
        // The song it was to follow has gone meanwhile.
        retire (std::move (track));
        return false;
    }

    primedSeconds = juce::jmax (0.0, finiteOr (crossfadeSeconds, 0.0));
    primed = std::move (track);
    // A song loaded a moment ago and not yet taken over by the render
    // thread takes the primed one into its chain then.
    if (pending == nullptr)
        chainPrimed();
    wake();
    return true;
}

void AudioEngine::chainPrimed()
{
    if (primed == nullptr)
        return;

    // Different rates cannot share the resampler's stream; the render path
    // restarts for the new song at the join instead.
    primedRestarts = primed->sampleRate != chainRate;
    // While a crossfade still holds the song before, the chain has no room;
    // the primed song goes in once that song has ended.
    if (! primedRestarts && chain.size() == 1)
        chain.append ({ primed->buffered.get(), primed->lengthInSamples, primed->level },
                      (juce::int64) (primedSeconds * chainRate));
}

void AudioEngine::dropNext()
{
    const juce::ScopedLock sl (lock);
    if (primed == nullptr)
        return;
    if (chain.holds (1, primed->buffered.get()))
        chain.dropAppended();
    retire (std::move (primed));
}

bool AudioEngine::hasPrimedNext() const
{
    const juce::ScopedLock sl (lock);
    return primed != nullptr;
}

void AudioEngine::play()
{
    wake();
    if (lengthSeconds.load() <= 0.0)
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

    std::unique_ptr<LoadedTrack> oldCurrent, oldPending, oldPrimed, oldOutgoing;
    {
        const juce::ScopedLock sl (lock);
        oldCurrent = std::move (current);
        oldPending = std::move (pending);
        oldPrimed = std::move (primed);
        oldOutgoing = std::move (outgoing);
        chain.clear();
        speed.setSource (nullptr, 44100.0);
        speed.seek (0);
        switchPending.store (false);
        seekRequest.store (-1);
        atEnd.store (false);
        lengthSeconds.store (0.0);
        songStart.store (0);
    }
    // The songs (and their read-ahead) are freed here, outside the lock.
}

void AudioEngine::seek (double seconds)
{
    wake();
    const double length = lengthSeconds.load();
    if (length <= 0.0)
        return;

    atEnd.store (false);
    const double target = juce::jlimit (0.0, length, finiteOr (seconds, 0.0));
    seekRequest.store ((juce::int64) (target * fileSampleRate.load()));
}

double AudioEngine::length() const noexcept
{
    return joins.load() != joinsReported ? lengthBeforeJoin.load() : lengthSeconds.load();
}

double AudioEngine::position() const
{
    if (joins.load() != joinsReported)
        return lengthBeforeJoin.load();

    // A seek made while a new song waits for the render thread belongs to
    // that song (load() clears older requests), so it is reported first.
    const auto requested = seekRequest.load();
    if (requested >= 0)
        return (double) requested / fileSampleRate.load();

    if (switchPending.load())
        return pendingPosition;

    // The playhead passes the end by up to one block before the end is
    // noticed, and a join moves the song's start while this is read.
    const double playhead = juce::jmax (0.0, (speed.playhead() - (double) songStart.load()) / fileSampleRate.load());
    const double length = lengthSeconds.load();
    return length > 0.0 ? juce::jmin (playhead, length) : playhead;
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
    if (outgoing != nullptr)
        retire (std::move (outgoing));

    restartChainWith (std::move (pending));
    songStart.store (0);
    speed.seek (current->startSample);
    chainPrimed();

    fadeLevel = 0.0f;
    fastFadeIn = false;
    switchPending.store (false);
}

void AudioEngine::restartChainWith (std::unique_ptr<LoadedTrack> track)
{
    if (current != nullptr)
        retire (std::move (current));

    current = std::move (track);
    chainRate = current->sampleRate;
    chain.start ({ current->buffered.get(), current->lengthInSamples, current->level });
    speed.setSource (&chain, chainRate);
}

juce::int64 AudioEngine::currentEnd() const
{
    return songStart.load() + current->lengthInSamples;
}

void AudioEngine::renderBlock (int start, int numSamples)
{
    speed.process (scratch, start, numSamples);
    eq.process (scratch, start, numSamples);
}

void AudioEngine::renderAcrossJoins (int numSamples)
{
    for (int done = 0; done < numSamples;)
    {
        int n = numSamples - done;
        // A song of another rate starts on the frame at which the playhead
        // reaches the end of this one, not at the next block.
        if (primed != nullptr && primedRestarts)
        {
            const double left = ((double) currentEnd() - speed.playhead()) / speed.playheadPerFrame();
            n = juce::jlimit (0, n, (int) std::ceil (left));
        }

        if (n > 0)
            renderBlock (done, n);
        done += n;
        followPlayhead();
    }
}

void AudioEngine::noteJoin (juce::int64 newSongStart, std::optional<double> lengthBefore)
{
    // The count goes up first: until the owner hears of it, position() stays
    // at the end of the song it knows.
    lengthBeforeJoin.store (lengthBefore.value_or (lengthSeconds.load()));
    joinedTag.store (current->tag);
    joins.fetch_add (1);
    songStart.store (newSongStart);
    fileSampleRate.store (current->sampleRate);
    lengthSeconds.store ((double) current->lengthInSamples / current->sampleRate);
}

void AudioEngine::followPlayhead()
{
    const double head = speed.playhead();

    if (primed != nullptr && ! primedRestarts && chain.holds (1, primed->buffered.get())
        && head >= (double) chain.startOf (1))
    {
        if (outgoing != nullptr)
            retire (std::move (outgoing));
        outgoing = std::move (current);
        current = std::move (primed);
        noteJoin (chain.startOf (1));
    }

    // The song before a join is no longer heard.
    if (outgoing != nullptr && chain.holds (0, outgoing->buffered.get()) && head >= (double) chain.endOf (0))
    {
        chain.dropEarlier();
        retire (std::move (outgoing));
        chainPrimed();
    }

    if (current == nullptr || head < (double) currentEnd())
        return;

    if (primed != nullptr && primedRestarts)
    {
        const auto before = lengthSeconds.load();
        restartChainWith (std::move (primed));
        speed.seek (0);
        noteJoin (0, before);
        return;
    }

    // A primed song that the stream had already passed when it came starts
    // a moment later; only with none is this the end.
    if (primed == nullptr)
        atEnd.store (true);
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
            renderBlock (0, numSamples);
            scratch.applyGainRamp (0, numSamples, fadeLevel * lastGain, 0.0f);
        }

        if (pending != nullptr)
            handOver();

        if (requested >= 0 && current != nullptr)
        {
            // What a crossfade still held of the song before is left behind.
            if (outgoing != nullptr)
            {
                if (chain.holds (0, outgoing->buffered.get()))
                    chain.dropEarlier();
                retire (std::move (outgoing));
            }
            speed.seek (songStart.load() + requested);
        }

        if (requested >= 0)
        {
            auto expected = requested;
            seekRequest.compare_exchange_strong (expected, -1);
        }

        fadeLevel = 0.0f;
        fastFadeIn = false;
    }
    else if (current != nullptr && ! atEnd.load() && (playing.load() || fadeLevel > 0.0f)
             && (fadeLevel > 0.0f || readAheadHolds (numSamples)))
    {
        renderAcrossJoins (numSamples);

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
    }

    lastGain = blockGain;

    for (int ch = 0; ch < 2; ++ch)
        clip (scratch.getWritePointer (ch), numSamples);

    for (int ch = 0; ch < numOutputChannels; ++ch)
        if (outputChannelData[ch] != nullptr)
            juce::FloatVectorOperations::copy (outputChannelData[ch], scratch.getReadPointer (ch == 0 ? 0 : 1), numSamples);
}

bool AudioEngine::readAheadHolds (int numSamples)
{
    // Sound comes back from silence (a seek, a new song, a resume): until
    // the read-ahead has read from where the playhead stands, rendering
    // would play its silence, use the fade-in up on it and bring the song
    // back at full level with a click, while the playhead ran on unheard.
    if (! chain.holds (0, current->buffered.get()))
        return true;
    const auto songSample = chain.getNextReadPosition() - chain.startOf (0);
    const auto left = current->lengthInSamples - songSample;
    if (songSample < 0 || left <= 0)
        return true;

    // Enough for this block through the resampler, whose kernel reads on
    // ahead of the frames it makes.
    const int wanted = (int) juce::jmin<juce::int64> (left, 2 * numSamples + 2 * SincResampler::halfWidth);
    current->buffered->setNextReadPosition (songSample);
    // A time-out of 0 looks without waiting (within the current millisecond).
    return current->buffered->waitForNextAudioBlockReady (juce::AudioSourceChannelInfo (nullptr, 0, wanted), 0);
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

    if (const int joined = joins.load(); joined != joinsReported)
    {
        joinsReported = joined;
        if (onJoined)
            onJoined (joinedTag.load());
    }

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
