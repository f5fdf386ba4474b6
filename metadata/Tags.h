#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Tags and audio properties of one music file, as read from it or to be
    written to it. Texts are empty and numbers 0 when the file has no value. */
struct SongTags
{
    juce::String title;
    juce::String artist;
    juce::String albumArtist;
    juce::String album;
    juce::String genre;
    juce::String composer;
    juce::String comment;
    juce::String lyrics;  // read only when asked for; never written
    int year = 0;
    int trackNo = 0;
    int discNo = 0;
    double duration = 0.0; // seconds
    int sampleRate = 0;    // Hz
    int bitrate = 0;       // kbit/s
    int channels = 0;
    bool hasPicture = false;
};
} // namespace zelvo
