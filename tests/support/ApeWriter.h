#pragma once

#include "support/Pcm16.h"

namespace zelvo::test
{
/** What an APEv2 tag written by the tests holds; empty fields are left out. */
struct ApeTagContent
{
    juce::String title, artist, album, year, track, genre;
    juce::MemoryBlock cover; // stored as "Cover Art (Front)" when not empty
};

/** Writes a Monkey's Audio file (file version 3.99, the "fast" level: the
    adaptive predictor and the range coder, no long filters), mono or stereo,
    16-bit, since no Debian tool encodes the format. Frames hold
    `blocksPerFrame` frames of audio each, the last one the rest. An APEv2
    tag follows the audio when `tag` is given. */
bool writeApe (const juce::File& file, const Pcm16& pcm, const ApeTagContent* tag = nullptr,
               int blocksPerFrame = 73728);

/** The bytes of an APEv2 tag (header, items, footer) holding `tag`. */
juce::MemoryBlock apeTag (const ApeTagContent& tag);
} // namespace zelvo::test
