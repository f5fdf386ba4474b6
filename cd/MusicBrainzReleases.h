#pragma once

#include "cd/DiscToc.h"
#include "cd/MusicBrainzRelease.h"

namespace zelvo
{
/** Reads the "releases" of a MusicBrainz disc reply, keeping only those whose
    tracks fit the disc. In exact mode (found by disc id) extra tracks at the
    end are dropped; in fuzzy mode (found by the table of contents) the known
    track lengths must agree with the disc's within 3 seconds, and at least
    half of the tracks must have a length. */
std::vector<MusicBrainzRelease> readMusicBrainzReleases (const juce::var& reply, const DiscToc& toc,
                                                         const juce::String& discId, bool fuzzy);
} // namespace zelvo
