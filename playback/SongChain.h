#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelvo
{
/** The songs the render path reads as one stream: the song that plays and,
    once it is primed, the song that follows it. The second starts on the
    sample after the last of the first, so a join has neither gap nor click,
    or overlaps the first's end by a crossfade (equal power: the two gains'
    squares add up to one all through it).

    Positions are samples of the stream, at the rate of the song it was
    started with; a song of another rate is never joined here (the engine
    restarts the render path for it). After the join the earlier song stays
    in the chain until the stream has passed its end, which is where a
    crossfade still needs it.

    Render thread only, under the engine's lock; it allocates nothing after
    construction. The sources are not owned. */
class SongChain : public juce::PositionableAudioSource
{
public:
    struct Link
    {
        juce::PositionableAudioSource* audio = nullptr;
        juce::int64 length = 0; // in samples
        // The song's own level (loudness levelling), from its first sample
        // to its last, whatever the other song's.
        float gain = 1.0f;
    };

    SongChain();

    /** Makes `song` the only one, its first sample at stream sample 0. */
    void start (Link song);
    /** Forgets every song; the stream is silent. */
    void clear();

    /** Puts `song` after the last one, overlapping its end by `overlap`
        samples (0 for a gapless join; clamped to half of either song). */
    void append (Link song, juce::int64 overlap);
    /** Forgets the song appended last, as long as the stream has not
        reached it. */
    void dropAppended();
    /** Forgets the earlier of two songs, once it is no longer heard or when
        a seek leaves its end behind. */
    void dropEarlier();

    int size() const noexcept { return count; }
    /** Stream sample of the first sample of song `i` (0: the earlier). */
    juce::int64 startOf (int i) const noexcept { return links[i].start; }
    /** Stream sample after the last of song `i`. */
    juce::int64 endOf (int i) const noexcept { return links[i].start + links[i].song.length; }
    /** Whether the song `i` is `audio`. */
    bool holds (int i, const juce::PositionableAudioSource* audio) const noexcept;

    // juce::PositionableAudioSource
    void prepareToPlay (int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override { position = newPosition; }
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return false; }

private:
    struct Placed
    {
        Link song;
        juce::int64 start = 0;
        juce::int64 nextRead = -1; // where the song's own source stands, -1: unknown
    };

    void mixSong (Placed& placed, const juce::AudioSourceChannelInfo& info, bool fadeIn, bool fadeOut);
    double fadeGain (juce::int64 streamSample, bool fadeIn) const;

    Placed links[2];
    int count = 0;
    juce::int64 position = 0;
    juce::AudioBuffer<float> scratch;
};
} // namespace zelvo
