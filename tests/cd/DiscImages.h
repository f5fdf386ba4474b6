#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

namespace zelvo::test
{
/** Interleaved 16-bit stereo audio of whole sectors, different for every
    seed, loud enough that every bit of a sample is exercised. */
std::vector<int16_t> sectorAudio (int sectors, int seed);

/** One track of a disc image to be written. */
struct ImageTrack
{
    std::vector<int16_t> audio; // empty for a data track
    int dataSectors = 0;        // length of a data track
    int pregapSectors = 0;      // written as silence before the track
    juce::String title, performer;
};

/** Writes disc.bin and disc.cue into the folder and returns the cue sheet. */
juce::File writeBinCue (const juce::File& folder, const std::vector<ImageTrack>& tracks);

/** Writes disc.bin and a cdrdao disc.toc with the disc's and every track's
    CD-Text (title and performer), returns the TOC file. */
juce::File writeCdrdaoToc (const juce::File& folder, const std::vector<ImageTrack>& tracks,
                           const juce::String& albumTitle, const juce::String& albumPerformer);

/** Writes a 44.1 kHz 16-bit WAV file of the frames (interleaved stereo). */
bool writeCdWav (const juce::File& file, const std::vector<int16_t>& frames);
} // namespace zelvo::test
