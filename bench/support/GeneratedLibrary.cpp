/*
 * Builds and caches a library database of synthetic songs for the benchmarks; no audio files are
 * written, only rows pointing to paths under a made-up music folder. generatedLibrary reuses the
 * cached file in the temp folder when its song count matches, and otherwise calls generate to
 * rebuild it. generate walks artists, each with up to two albums of up to ten tracks. It draws
 * names, years and genres from the word lists through a fixed-seed mt19937, so a given standard
 * library yields the same rows each time. All inserts (songs, most songs' analysis rows, a few
 * online-cover rows) run in one transaction.
 */
#include "support/GeneratedLibrary.h"

#include "library/Database.h"
#include "library/Statement.h"
#include "library/Transaction.h"

#include <random>

namespace zelvo::bench
{
namespace
{
// Generation stops once this many songs are stored, and the cache check compares COUNT(*) against
// it.
constexpr int songCount = generatedSongCount;

const char* const words[] = {
    "love", "night", "blue", "heart", "fire", "dream", "rain", "summer", "city", "light", "dance", "road",
    "river", "gold", "shadow", "star", "home", "time", "wild", "ocean", "silver", "moon", "sun", "forever",
    "broken", "electric", "midnight", "paradise", "stranger", "winter", "memory", "thunder", "angel", "glass",
    "mirror", "echo", "velvet", "highway", "whisper", "kingdom", "sugar", "storm", "crystal", "ghost", "garden",
    "diamond", "desert", "island", "satellite", "lonely", "golden", "holy", "secret", "sweet", "cold", "young",
};
const char* const firstNames[] = {
    "John", "Mary", "Ella", "Miles", "Nina", "Frank", "Aretha", "David", "Kate", "Joni", "Bob", "Patti",
    "Tom", "Lou", "Iggy", "Grace", "Marvin", "Etta", "Ray", "Billie", "Neil", "Carole", "Paul", "Stevie",
};
// "Smith" appears twice, so it is drawn twice as often as any other surname.
const char* const lastNames[] = {
    "Smith", "Young", "Brown", "Davis", "Mitchell", "Simone", "Bowie", "Bush", "Dylan", "Smith", "Waits",
    "Reed", "Pop", "Jones", "Gaye", "James", "Charles", "Holiday", "King", "Wonder", "Simon", "Harris",
};
const char* const genres[] = {
    "Rock", "Pop", "Jazz", "Blues", "Soul", "Folk", "Electronic", "Hip-Hop", "Classical", "Country",
    "Reggae", "Metal", "Funk", "Ambient", "Punk", "R&B", "Indie", "Latin", "Disco", "Soundtrack",
};
const char* const keyRoots[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// The array size n is deduced from the array type, so lists can grow without a separate count. The
// index is uniform over all n entries.
template <size_t n>
const char* pick (const char* const (&list)[n], std::mt19937& rng)
{
    return list[std::uniform_int_distribution<size_t> (0, n - 1) (rng)];
}

juce::String phrase (std::mt19937& rng, int wordCount)
{
    juce::String text;
    for (int i = 0; i < wordCount; ++i)
    {
        const juce::String word (pick (words, rng));
        // Capitalises each word and joins them with spaces: "midnight" then "sugar" gives
        // "Midnight Sugar".
        text << (i > 0 ? " " : "") << word.substring (0, 1).toUpperCase() << word.substring (1);
    }
    return text;
}

// Some 5,000 artists with two albums of ten tracks each, most songs
// analysed, a few with covers found online.
void generate (const juce::File& file)
{
    file.deleteFile();
    Database db (file);
    std::mt19937 rng (20240611);

    Transaction transaction (db);
    transaction.begin();

    db.exec ("INSERT INTO folders (path) VALUES ('/home/listener/Music')");
    const auto folder = db.lastInsertRowId();

    Statement song (db, "INSERT INTO songs (path, folder_id, title, artist, album_artist, album, genre, composer, year, "
                        "track_no, disc_no, duration, sample_rate, bitrate, channels, file_size, file_mtime, has_artwork, "
                        "added_at, play_count, last_played) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement analysis (db, "INSERT INTO song_analysis (song_id, bpm, key_root, key_scale, key_confidence, analysed_mtime, version) "
                            "VALUES (?, ?, ?, ?, 0.8, 0, 1)");
    Statement cover (db, "INSERT INTO online_covers (song_id, status, source, url, checked_at) VALUES (?, 'found', 'deezer', '', 0)");

    int made = 0;
    for (int artistNo = 0; made < songCount; ++artistNo)
    {
        // Every artist number not divisible by 3 gets a suffix, e.g. artist 4 becomes "Nina Simone
        // 4". Numbers 0, 3, 6 and so on keep the bare name, so a bare name can recur across
        // artists.
        const auto artist = juce::String (pick (firstNames, rng)) + " " + pick (lastNames, rng)
                          + (artistNo % 3 == 0 ? juce::String() : " " + juce::String (artistNo));
        for (int albumNo = 0; albumNo < 2 && made < songCount; ++albumNo)
        {
            const auto album = phrase (rng, 1 + (int) (rng() % 3));
            // One album in ten has year 0; the rest fall in 1960..2023.
            const int year = rng() % 10 == 0 ? 0 : 1960 + (int) (rng() % 64);
            const auto genre = juce::String (pick (genres, rng));
            // Embedded artwork is decided per album and sets has_artwork 1. Other songs get 2 one
            // time in three, else 0.
            const bool embedded = rng() % 2 == 0;

            for (int track = 1; track <= 10 && made < songCount; ++track)
            {
                const auto title = phrase (rng, 1 + (int) (rng() % 4));
                const auto path = "/home/listener/Music/" + artist + "/" + album + "/"
                                + juce::String (track).paddedLeft ('0', 2) + " " + title + ".flac";
                // Durations run from 120 to just under 420 seconds. The bound file size is
                // duration × 100,000, e.g. 200.5 s gives 20,050,000.
                const auto duration = 120.0 + (double) (rng() % 300000) / 1000.0;

                song.reset();
                // Bound per song: "Various Artists" as album artist one time in eight, and the
                // artist as composer one time in four. Bitrate is 0 one time in twenty, else
                // 700..1099. file_mtime is offset by made, so it differs per song. Play count is
                // 0..49 for one song in five.
                song.bind (1, path).bind (2, folder).bind (3, title).bind (4, artist)
                    .bind (5, rng() % 8 == 0 ? juce::String ("Various Artists") : juce::String())
                    .bind (6, album).bind (7, genre).bind (8, rng() % 4 == 0 ? artist : juce::String())
                    .bind (9, year).bind (10, track).bind (11, 1).bind (12, duration).bind (13, 44100)
                    .bind (14, rng() % 20 == 0 ? 0 : 700 + (int) (rng() % 400)).bind (15, 2)
                    .bind (16, (juce::int64) (duration * 100000)).bind (17, (juce::int64) 1700000000000 + made)
                    .bind (18, embedded ? 1 : (rng() % 3 == 0 ? 2 : 0))
                    .bind (19, (juce::int64) 1600000000000 + (juce::int64) (rng() % 100000000))
                    .bind (20, (int) (rng() % 5 == 0 ? rng() % 50 : 0)).bind (21, (juce::int64) 0);
                // made is not advanced on a failed insert, but track is, so that album ends up
                // with fewer than ten songs.
                if (! song.run())
                    continue; // the same path twice: the names generated alike
                const auto id = db.lastInsertRowId();
                ++made;

                // Four songs in five get analysis: BPM 70.00..159.99, a random key root, and major
                // or minor.
                if (rng() % 5 != 0)
                {
                    analysis.reset();
                    analysis.bind (1, id).bind (2, 70.0 + (double) (rng() % 9000) / 100.0)
                            .bind (3, pick (keyRoots, rng)).bind (4, rng() % 2 == 0 ? "major" : "minor").run();
                }
                // Only songs without embedded artwork can get an online cover, one in ten of them.
                if (! embedded && rng() % 10 == 0)
                {
                    cover.reset();
                    cover.bind (1, id).run();
                }
            }
        }
    }

    transaction.commit();
}
} // namespace

juce::File generatedLibrary()
{
    // Kept between runs: generating takes a few seconds, loading is what is measured.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zelvo-bench").getChildFile ("library-100k-v2.db");
    {
        // probe is scoped so its connection closes before generate deletes the file. If the query
        // fails or the count differs, for example after songCount changes or after a partly built
        // file, the database is rebuilt.
        Database probe (file);
        Statement count (probe, "SELECT COUNT(*) FROM songs");
        if (count.step() && count.columnInt (0) == songCount)
            return file;
    }
    generate (file);
    return file;
}
} // namespace zelvo::bench
