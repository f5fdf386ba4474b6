#pragma once

#include <cstddef>
#include <vector>

namespace zelvo
{
/** A disc's table of contents: every track from the first to the last as the
    disc reports them, data tracks included. Addresses are logical sectors
    (0 = the first sector of the program area). No tracks means no usable
    audio disc. */
struct DiscToc
{
    struct Track
    {
        int number = 0;
        int start = 0;
        bool audio = true;
    };

    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<Track> tracks;
    int leadOut = 0;

    /** Sectors per second of CD audio. */
    static constexpr int sectorsPerSecond = 75;
    /** What a second session puts between an audio track and the data track
        after it: lead-out, lead-in and pre-gap. */
    static constexpr int sessionGap = 11400;

    bool isEmpty() const noexcept { return tracks.empty(); }

    /** The sector after the last one of track `index`. An audio track
        followed by a data track ends a session gap before that track. */
    int trackEnd (int index) const noexcept;
    int trackSectors (int index) const noexcept { return trackEnd (index) - tracks[(size_t) index].start; }
    double trackSeconds (int index) const noexcept { return trackSectors (index) / (double) sectorsPerSecond; }

    int audioTrackCount() const noexcept;
    /** Index of the first and last audio track; -1 when there is none. */
    int firstAudioIndex() const noexcept;
    int lastAudioIndex() const noexcept;

    /** Marks as data every trailing audio track that cannot end before a
        following data session, and empties the table when no audio is left. */
    void dropImpossibleAudioTracks();

    bool operator== (const DiscToc& other) const noexcept;
    bool operator!= (const DiscToc& other) const noexcept { return ! (*this == other); }
};
} // namespace zelvo
