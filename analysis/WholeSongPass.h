#pragma once

#include "analysis/MonoDecoding.h"
#include "analysis/SongLoudness.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <optional>

namespace zelvo::Analysis
{
/** What one decode of a whole song gave. */
struct WholeSong
{
    // The mono excerpt asked for; empty when none was.
    MonoAudio excerpt;
    std::optional<SongLoudness> loudness;
    // The length the header gives, in seconds (0 when it could not be read).
    double headerSeconds = 0.0;
    bool decoded = false;  // false when the file could not be opened or the pass was stopped
};

/** Where the mono excerpt starts and how long it is, in seconds. */
struct ExcerptRange
{
    double start = 0.0;
    double length = 0.0;
};

/** Chooses the excerpt from the length the header gives; empty for none. */
using ExcerptChoice = std::function<ExcerptRange (double headerSeconds)>;

/** Decodes every frame of the song once at its own rate: all of it goes to
    the loudness meter, the chosen range to the mono excerpt (averaged exactly
    as decodeMono() does). `shouldStop` is asked before every block; once it
    says yes nothing is decoded further and `decoded` is false. */
WholeSong decodeWholeSong (juce::AudioFormatManager& formatManager, const juce::File& file,
                           const ExcerptChoice& excerpt, const std::function<bool()>& shouldStop = {});
} // namespace zelvo::Analysis
