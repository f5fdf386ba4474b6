/*
 * Helpers for tests about the rows that users' actions create for a song. `makeSomethingOf` fills
 * every such table for one song id, and `madeOf` reads the same tables back as one line of text
 * that tests can compare. `nothingMade` is the line expected for a song with none of those rows.
 * `writeTone` makes a short WAV file for tests that need a real song on disk.
 */
#include "UserMadeRows.h"

#include "library/Database.h"
#include "library/Statement.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo::test
{
// Playlist place is -1 because madeOf reports -1 when no playlist row exists.
const char* const nothingMade = "favourite 0, plays 0, skips 0, history 0, playlist place -1, analysis 0, "
                                "waveform 0, lyrics 0, cover 0";

juce::File writeTone (const juce::File& file, double frequency)
{
    file.getParentDirectory().createDirectory();
    // 11025 mono samples at 44.1 kHz make 0.25 s at half amplitude.
    juce::AudioBuffer<float> tone (1, 11025);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / 44100.0));
    EXPECT_TRUE (writeWavFile (file, tone, 44100.0));
    return file;
}

void makeSomethingOf (Database& db, juce::int64 songId, int plays)
{
    const auto n = juce::String (songId);
    // OR IGNORE lets several songs share the one playlist with id 1 across calls.
    db.exec ("INSERT OR IGNORE INTO playlists (id, name, created_at) VALUES (1, 'Mix', 0)");
    ASSERT_TRUE (db.exec ("UPDATE songs SET is_favourite = 1, play_count = " + juce::String (plays)
                          + ", skip_count = 2 WHERE id = " + n));
    for (int i = 0; i < plays; ++i)
        ASSERT_TRUE (db.exec ("INSERT INTO play_history (song_id, played_at) VALUES (" + n + ", " + juce::String (i) + ")"));
    // The playlist position is plays × 10, so with 3 plays madeOf reports "playlist place 30".
    ASSERT_TRUE (db.exec ("INSERT INTO playlist_songs VALUES (1, " + n + ", " + juce::String (plays * 10) + ")"));
    ASSERT_TRUE (db.exec ("INSERT INTO song_analysis VALUES (" + n + ", 120, 'A', 'minor', 0.5, 1, 1)"));
    ASSERT_TRUE (db.exec ("INSERT INTO waveforms VALUES (" + n + ", 1, x'01')"));
    ASSERT_TRUE (db.exec ("INSERT INTO lyrics VALUES (" + n + ", 'file', 0, 'Words', 1)"));
    ASSERT_TRUE (db.exec ("INSERT INTO online_covers VALUES (" + n + ", 'chosen', 'x', NULL, 1)"));
}

juce::String madeOf (Database& db, juce::int64 songId)
{
    // Reads the first column of the first row for this song, or -1 when the query yields no row.
    const auto of = [&] (const char* sql)
    {
        Statement query (db, sql);
        query.bind (1, songId);
        return juce::String (query.step() ? query.columnInt (0) : -1);
    };
    return "favourite " + of ("SELECT is_favourite FROM songs WHERE id = ?")
           + ", plays " + of ("SELECT play_count FROM songs WHERE id = ?")
           + ", skips " + of ("SELECT skip_count FROM songs WHERE id = ?")
           + ", history " + of ("SELECT count(*) FROM play_history WHERE song_id = ?")
           + ", playlist place " + of ("SELECT position FROM playlist_songs WHERE song_id = ?")
           + ", analysis " + of ("SELECT count(*) FROM song_analysis WHERE song_id = ?")
           + ", waveform " + of ("SELECT count(*) FROM waveforms WHERE song_id = ?")
           + ", lyrics " + of ("SELECT count(*) FROM lyrics WHERE song_id = ?")
           + ", cover " + of ("SELECT count(*) FROM online_covers WHERE song_id = ?");
}
} // namespace zelvo::test
