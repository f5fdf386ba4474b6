// The in-memory library on a generated collection of 100,000 songs: how long
// the load takes, how much memory the loaded library holds, and how fast the
// browsing queries answer.

#include "library/Database.h"
#include "library/Library.h"
#include "library/Statement.h"
#include "library/Transaction.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace
{
using namespace zelvo;

constexpr int songCount = 100000;
constexpr int searchLimit = 500; // what the search page asks for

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
const char* const lastNames[] = {
    "Smith", "Young", "Brown", "Davis", "Mitchell", "Simone", "Bowie", "Bush", "Dylan", "Smith", "Waits",
    "Reed", "Pop", "Jones", "Gaye", "James", "Charles", "Holiday", "King", "Wonder", "Simon", "Harris",
};
const char* const genres[] = {
    "Rock", "Pop", "Jazz", "Blues", "Soul", "Folk", "Electronic", "Hip-Hop", "Classical", "Country",
    "Reggae", "Metal", "Funk", "Ambient", "Punk", "R&B", "Indie", "Latin", "Disco", "Soundtrack",
};
const char* const keyRoots[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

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
        const auto artist = juce::String (pick (firstNames, rng)) + " " + pick (lastNames, rng)
                          + (artistNo % 3 == 0 ? juce::String() : " " + juce::String (artistNo));
        for (int albumNo = 0; albumNo < 2 && made < songCount; ++albumNo)
        {
            const auto album = phrase (rng, 1 + (int) (rng() % 3));
            const int year = rng() % 10 == 0 ? 0 : 1960 + (int) (rng() % 64);
            const auto genre = juce::String (pick (genres, rng));
            const bool embedded = rng() % 2 == 0;

            for (int track = 1; track <= 10 && made < songCount; ++track)
            {
                const auto title = phrase (rng, 1 + (int) (rng() % 4));
                const auto path = "/home/listener/Music/" + artist + "/" + album + "/"
                                + juce::String (track).paddedLeft ('0', 2) + " " + title + ".flac";
                const auto duration = 120.0 + (double) (rng() % 300000) / 1000.0;

                song.reset();
                song.bind (1, path).bind (2, folder).bind (3, title).bind (4, artist)
                    .bind (5, rng() % 8 == 0 ? juce::String ("Various Artists") : juce::String())
                    .bind (6, album).bind (7, genre).bind (8, rng() % 4 == 0 ? artist : juce::String())
                    .bind (9, year).bind (10, track).bind (11, 1).bind (12, duration).bind (13, 44100)
                    .bind (14, rng() % 20 == 0 ? 0 : 700 + (int) (rng() % 400)).bind (15, 2)
                    .bind (16, (juce::int64) (duration * 100000)).bind (17, (juce::int64) 1700000000000 + made)
                    .bind (18, embedded ? 1 : (rng() % 3 == 0 ? 2 : 0))
                    .bind (19, (juce::int64) 1600000000000 + (juce::int64) (rng() % 100000000))
                    .bind (20, (int) (rng() % 5 == 0 ? rng() % 50 : 0)).bind (21, (juce::int64) 0);
                if (! song.run())
                    continue; // the same path twice: the names generated alike
                const auto id = db.lastInsertRowId();
                ++made;

                if (rng() % 5 != 0)
                {
                    analysis.reset();
                    analysis.bind (1, id).bind (2, 70.0 + (double) (rng() % 9000) / 100.0)
                            .bind (3, pick (keyRoots, rng)).bind (4, rng() % 2 == 0 ? "major" : "minor").run();
                }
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

juce::File benchmarkDatabase()
{
    // Kept between runs: generating takes a few seconds, loading is what is measured.
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zelvo-bench").getChildFile ("library-100k-v2.db");
    {
        Database probe (file);
        Statement count (probe, "SELECT COUNT(*) FROM songs");
        if (count.step() && count.columnInt (0) == songCount)
            return file;
    }
    generate (file);
    return file;
}

const juce::File& databaseFile()
{
    static const juce::File file = benchmarkDatabase();
    return file;
}

Library& sharedLibrary()
{
    static Library library (databaseFile());
    return library;
}

void drainMessages()
{
    // Every load posts a change message; delivering them keeps the queue short.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

// Resident set size of this process, current and peak, in MB.
std::pair<double, double> residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    double current = 0, peak = 0;
    while (std::getline (status, line))
    {
        if (line.rfind ("VmRSS:", 0) == 0)
            current = std::stod (line.substr (6)) / 1024.0;
        else if (line.rfind ("VmHWM:", 0) == 0)
            peak = std::stod (line.substr (6)) / 1024.0;
    }
    return { current, peak };
}

void BM_Load (benchmark::State& state)
{
    const auto& file = databaseFile();
    size_t loaded = 0;
    for (auto _ : state)
    {
        auto library = std::make_unique<Library> (file);
        loaded = library->allSongs().size();
        benchmark::DoNotOptimize (loaded);

        state.PauseTiming(); // freeing it is not part of the load
        library.reset();
        state.ResumeTiming();
    }
    drainMessages();
    state.counters["songs"] = (double) loaded;
}
BENCHMARK (BM_Load)->Unit (benchmark::kMillisecond)->UseRealTime();

void BM_Sorted (benchmark::State& state)
{
    auto& library = sharedLibrary();
    const auto sort = static_cast<SongSort> (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (Library::sorted (library.allSongs(), sort));
}
BENCHMARK (BM_Sorted)
    ->ArgName ("order")
    ->Arg ((int) SongSort::titleAscending)
    ->Arg ((int) SongSort::artistAscending)
    ->Arg ((int) SongSort::albumAscending)
    ->Arg ((int) SongSort::bpmDescending)
    ->Arg ((int) SongSort::keyAscending)
    ->Arg ((int) SongSort::newestFirst)
    ->Unit (benchmark::kMillisecond);

void search (benchmark::State& state, const char* query)
{
    auto& library = sharedLibrary();
    size_t found = 0;
    for (auto _ : state)
    {
        const auto result = library.search (query, searchLimit);
        found = result.size();
        benchmark::DoNotOptimize (result.data());
    }
    state.counters["found"] = (double) found;
}
// Common words fill the 500 results early; rarer combinations and a word that
// matches nothing run through the whole library.
BENCHMARK_CAPTURE (search, one_word, "love")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (search, one_word_no_match, "zzyzx")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (search, two_words, "love night")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (search, three_words, "love night jazz")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (search, three_words_phrase, "\"midnight sugar\" smith am")->Unit (benchmark::kMillisecond);

void BM_Artists (benchmark::State& state)
{
    auto& library = sharedLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize (library.artists());
}
BENCHMARK (BM_Artists)->Unit (benchmark::kMillisecond);

void BM_Albums (benchmark::State& state)
{
    auto& library = sharedLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize (library.albums());
}
BENCHMARK (BM_Albums)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);

    // Memory is measured first, on a process that has loaded nothing else.
    databaseFile();
    const auto before = residentMegabytes();
    const auto start = std::chrono::steady_clock::now();
    const auto songs = sharedLibrary().allSongs().size();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto after = residentMegabytes();
    drainMessages();

    std::printf ("Loaded %zu songs in %.3f s. Resident memory: %.1f MB before the load, %.1f MB after "
                 "(the library holds %.1f MB); peak %.1f MB.\n",
                 songs, seconds, before.first, after.first, after.first - before.first, after.second);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
