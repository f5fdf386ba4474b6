/*
 * Derives track extents and audio-track counts from the table of contents and prunes audio tracks
 * that cannot fit before a following data session.
 */
#include "cd/DiscToc.h"

namespace zelvo
{
int DiscToc::trackEnd (int index) const noexcept
{
    const auto i = (size_t) index;
    // The last track runs up to the lead-out.
    if (i + 1 >= tracks.size())
        return leadOut;
    const auto& next = tracks[i + 1];
    // An audio track at 0 followed by a data track at 20000 ends at 20000 - 11400 = 8600.
    if (tracks[i].audio && ! next.audio)
        return next.start - sessionGap;
    return next.start;
}

int DiscToc::audioTrackCount() const noexcept
{
    int count = 0;
    for (const auto& t : tracks)
        count += t.audio ? 1 : 0;
    return count;
}

int DiscToc::firstAudioIndex() const noexcept
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].audio)
            return (int) i;
    return -1;
}

int DiscToc::lastAudioIndex() const noexcept
{
    for (size_t i = tracks.size(); i-- > 0;)
        if (tracks[i].audio)
            return (int) i;
    return -1;
}

void DiscToc::dropImpossibleAudioTracks()
{
    for (;;)
    {
        const int last = lastAudioIndex();
        if (last < 0)
            break;
        // An audio track at 5000 followed by data at 10000 would end at -1400, before its start,
        // so it is marked as data and the loop checks the audio track before it.
        if (trackEnd (last) >= tracks[(size_t) last].start)
            break;
        tracks[(size_t) last].audio = false;
    }
    if (lastAudioIndex() < 0)
        *this = DiscToc {};
}

bool DiscToc::operator== (const DiscToc& other) const noexcept
{
    if (tracks.size() != other.tracks.size() || leadOut != other.leadOut)
        return false;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& a = tracks[i];
        const auto& b = other.tracks[i];
        // firstTrack and lastTrack take no part in the comparison.
        if (a.number != b.number || a.start != b.start || a.audio != b.audio)
            return false;
    }
    return true;
}
} // namespace zelvo
