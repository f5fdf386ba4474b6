#pragma once

#include "library/TagFields.h"

namespace zelvo
{
/** One library song as the interface and the player see it: a plain value,
    copied freely. Everything outside the library refers to songs by id. */
struct Song : TagFields
{
    juce::int64 id = 0;
    juce::String path;
    juce::int64 fileSize = 0;
    juce::int64 fileMtime = 0;
    juce::int64 addedAt = 0;
    juce::int64 lastPlayed = 0;
    bool hasArtwork = false;     // embedded picture, folder image or online cover
    bool isFavourite = false;
    bool hasOnlineCover = false; // a cover found or chosen online
    int playCount = 0;
    int skipCount = 0;
    double bpm = 0.0;            // 0 until analysed
    juce::String keyRoot;
    juce::String keyScale;       // "major" or "minor", empty until analysed
};
} // namespace zelvo
