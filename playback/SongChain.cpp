/*
 * Mixes up to two songs on one stream timeline. links[0] is the current song; links[1] is an
 * appended song placed to start before the earlier one ends, and the overlap crossfades on an
 * equal-power sine and cosine curve. position counts the stream samples already given out. Each
 * block reads every placed song's share through the scratch buffer, seeking a song only when its
 * reads jump. dropEarlier moves the appended song into the first slot and keeps its start, so the
 * timeline goes on unbroken.
 */
#include "playback/SongChain.h"

#include <cmath>

namespace zelvo
{
namespace
{
// mixSong reads each song in passes of at most this many frames.
constexpr int scratchFrames = 4096;
constexpr int channels = 2;
} // namespace

SongChain::SongChain()
    : scratch (channels, scratchFrames)
{
}

void SongChain::start (Link song)
{
    // A nextRead of -1 matches no song sample, so the first read always seeks.
    links[0] = { song, 0, -1 };
    links[1] = {};
    count = song.audio != nullptr ? 1 : 0;
    position = 0;
}

void SongChain::clear()
{
    links[0] = links[1] = {};
    count = 0;
    position = 0;
}

void SongChain::append (Link song, juce::int64 overlap)
{
    if (count == 0 || song.audio == nullptr || song.length <= 0)
        return;
    if (count == 2)
        dropAppended();

    const auto& earlier = links[0];
    // The overlap is clamped to half the shorter song. For example, an earlier song of 1000 frames
    // at 0 with a new one of 600 frames and an overlap of 400 gives 300, so the new song starts at
    // 700.
    overlap = juce::jlimit ((juce::int64) 0, juce::jmin (earlier.song.length, song.length) / 2, overlap);
    // The song cannot start where the stream has already been.
    const auto start = juce::jmax (position, earlier.start + earlier.song.length - overlap);
    links[1] = { song, start, -1 };
    count = 2;
}

void SongChain::dropAppended()
{
    if (count == 2)
    {
        links[1] = {};
        count = 1;
    }
}

void SongChain::dropEarlier()
{
    if (count == 0)
        return;
    links[0] = links[1];
    links[1] = {};
    --count;
}

bool SongChain::holds (int i, const juce::PositionableAudioSource* audio) const noexcept
{
    return i >= 0 && i < count && links[i].song.audio == audio;
}

juce::int64 SongChain::getTotalLength() const
{
    return count == 0 ? 0 : endOf (count - 1);
}

double SongChain::fadeGain (juce::int64 streamSample, bool fadeIn) const
{
    const auto fadeStart = links[1].start;
    const auto fadeEnd = endOf (0);
    // The +0.5 samples the middle of each frame. For example, a fade over 700 to 1000 gives t =
    // 0.5/300 at sample 700.
    const double t = juce::jlimit (0.0, 1.0, ((double) (streamSample - fadeStart) + 0.5) / (double) (fadeEnd - fadeStart));
    const double angle = t * juce::MathConstants<double>::halfPi;
    // Because sin² + cos² = 1, the two songs keep a constant combined power.
    return fadeIn ? std::sin (angle) : std::cos (angle);
}

void SongChain::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Songs are added on top of the cleared region, so gaps stay silent.
    info.clearActiveBufferRegion();
    if (info.numSamples <= 0)
        return;

    const bool crossfading = count == 2 && links[1].start < endOf (0);
    for (int i = 0; i < count; ++i)
        mixSong (links[i], info, crossfading && i == 1, crossfading && i == 0);

    position += info.numSamples;
}

void SongChain::mixSong (Placed& placed, const juce::AudioSourceChannelInfo& info, bool fadeIn, bool fadeOut)
{
    const auto blockEnd = position + info.numSamples;
    const auto songEnd = placed.start + placed.song.length;
    const auto from = juce::jmax (position, placed.start);
    // If the song does not reach into this block, from is not below to and nothing is read.
    const auto to = juce::jmin (blockEnd, songEnd);
    const int outChannels = juce::jmin (channels, info.buffer->getNumChannels());

    for (auto at = from; at < to;)
    {
        const int n = (int) juce::jmin ((juce::int64) scratchFrames, to - at);
        const auto songSample = at - placed.start;
        // A seek happens only when this read does not follow on from the last one.
        if (placed.nextRead != songSample)
            placed.song.audio->setNextReadPosition (songSample);
        placed.song.audio->getNextAudioBlock (juce::AudioSourceChannelInfo (&scratch, 0, n));
        placed.nextRead = songSample + n;

        const int offset = info.startSample + (int) (at - position);
        for (int ch = 0; ch < outChannels; ++ch)
        {
            float* out = info.buffer->getWritePointer (ch, offset);
            const float* in = scratch.getReadPointer (ch);
            const float level = placed.song.gain;
            if (! fadeIn && ! fadeOut)
            {
                juce::FloatVectorOperations::addWithMultiply (out, in, level, n);
                continue;
            }

            for (int k = 0; k < n; ++k)
            {
                const auto streamSample = at + k;
                // Samples outside the overlap keep full gain even in a crossfading block.
                const bool inFade = streamSample >= links[1].start && streamSample < endOf (0);
                const float gain = inFade ? (float) fadeGain (streamSample, fadeIn) : 1.0f;
                out[k] += level * gain * in[k];
            }
        }
        at += n;
    }
}
} // namespace zelvo
