#pragma once

#include "online/Lyrics.h"

namespace zelvo
{
/** Reading LRCLIB's replies: a record's lyrics, and the record of a search
    reply that fits the song best. */
namespace lrcLibReplies
{
/** A record's synced lyrics when it has some, else its plain lyrics; none otherwise. */
Lyrics readRecord (const juce::var& record);

/** The best record of a search reply (an array of records) for a song of
    this length: instrumental records are passed over; synced lyrics and a
    length within 15 s of the song's count most, and a record further off
    keeps its words but not its times. */
Lyrics chooseFromSearch (const juce::var& reply, double durationSeconds);
} // namespace lrcLibReplies
} // namespace zelvo
