#pragma once

#include "library/GainTags.h"

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The values a music file's tags and audio properties give a song: shared by
    the library's song record and the tag record read from or written to a
    file, so that the two cannot drift apart. Texts are empty and numbers 0
    when the file has no value. */
struct TagFields
{
    juce::String title;
    juce::String artist;
    juce::String albumArtist;
    juce::String album;
    juce::String genre;
    juce::String composer;
    int year = 0;
    int trackNo = 0;
    int discNo = 0;
    double duration = 0.0; // seconds
    int sampleRate = 0;    // Hz
    int bitrate = 0;       // kbit/s
    int channels = 0;
    GainTags gain;
};
} // namespace zelvo
