#pragma once

#include "cd/TrackEncoder.h"
#include "metadata/Tags.h"
#include <optional>
#include <vector>

namespace zelvo
{
/** What the user asked to import: names, the chosen tracks, the cover, the
    format and where the files go. */
struct ImportJob
{
    struct Track
    {
        int tocIndex = 0;     // into the DiscToc's tracks
        int number = 0;       // written into the tag and the file name
        juce::String title;
        juce::String artist;  // empty: the album artist
    };

    juce::String album, albumArtist, genre;
    int year = 0;
    int discNumber = 0;
    int discCount = 0;
    std::vector<Track> tracks;
    std::optional<EmbeddedPicture> cover;
    CdFormat format = CdFormat::flac;
    juce::File folder;
    bool ejectWhenDone = true;
};
} // namespace zelvo
