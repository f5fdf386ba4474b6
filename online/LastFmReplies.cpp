/*
 * Turns parsed Last.fm JSON replies into plain values: the list of similar tracks, and the numeric
 * error code.
 */
#include "online/LastFmReplies.h"

#include "online/JsonReply.h"

namespace zelvo::lastFmReplies
{
std::vector<LastFmSimilarTrack> readSimilarTracks (const juce::var& reply)
{
    std::vector<LastFmSimilarTrack> tracks;
    for (const auto& track : jsonReply::array (jsonReply::object (reply, "similartracks"), "track"))
    {
        LastFmSimilarTrack similar;
        // The artist's name sits one object deeper than the track's own name, under artist.name.
        similar.artist = jsonReply::text (jsonReply::object (track, "artist"), "name");
        similar.title = jsonReply::text (track, "name");
        // The service writes the match as a number or as text.
        const auto& match = track["match"];
        similar.match = match.isString() ? match.toString().getDoubleValue() : jsonReply::number (track, "match");
        tracks.push_back (similar);
    }
    return tracks;
}

int errorCode (const juce::var& reply)
{
    const auto error = jsonReply::number (reply, "error");
    // Clamped to ±1e6 before the cast, because converting a double outside int's range is
    // undefined; e.g. an error of 6 stays 6.
    return (int) juce::jlimit (-1.0e6, 1.0e6, error);
}
} // namespace zelvo::lastFmReplies
