#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
class Database;
}

namespace zelvo::test
{
/** A short WAV file whose tone no other file has; every one has the same size. */
juce::File writeTone (const juce::File& file, double frequency);

/** Marks, plays, skips, history, a playlist place (in playlist 1, made when
    missing) and the rows kept for the song: analysis, waveform, lyrics and
    a chosen online cover. */
void makeSomethingOf (Database& db, juce::int64 songId, int plays);

/** Everything a user made of a song, as one line to compare before and after. */
juce::String madeOf (Database& db, juce::int64 songId);

/** What madeOf says of a song nothing was made of. */
extern const char* const nothingMade;
} // namespace zelvo::test
