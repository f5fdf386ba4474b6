// The in-memory library on a generated collection of 100,000 songs: how long
// the load takes, how much memory the loaded library holds, and how fast the
// browsing queries answer.

#include "library/Database.h"
#include "library/Library.h"
#include "support/GeneratedLibrary.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace
{
using namespace zelvo;

constexpr int searchLimit = 500; // what the search page asks for

const juce::File& databaseFile()
{
    static const juce::File file = bench::generatedLibrary();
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
