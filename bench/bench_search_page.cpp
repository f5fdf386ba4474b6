// The search page's cost per keystroke on the generated 100,000-song
// library: the search itself, matching the artists, filling the song table
// and the artist cards, and painting one screen of the page. The goal is at
// most 16 ms, so that typing never lags a frame.

#include "library/DatabaseSettings.h"
#include "support/GeneratedLibrary.h"
#include "support/OfflineServices.h"

#include "core/Settings.h"
#include "library/Database.h"
#include "playback/Player.h"
#include "ui/Navigator.h"
#include "ui/SearchPage.h"
#include "ui/Theme.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace zelvo;

/** A navigator that goes nowhere: the benchmark only types. */
struct StayingNavigator : Navigator
{
    void navigate (const Route&) override {}
    void back() override {}
    void editTags (juce::int64) override {}
    void toggleMiniPlayer() override {}
};

struct Fixture
{
    Fixture()
    {
        // gui, the first member, is made before this runs.
        Theme::initialise();
        folder = juce::File::createTempFile ("zelvo-search-bench");
        folder.createDirectory();
        const auto database = folder.getChildFile ("library.db");
        // The player writes its settings; the shared library stays as made.
        bench::generatedLibrary().copyFileTo (database);
        {
            Database db (database);
            DatabaseSettings settings (db);
            settings.set ("analysis.background", "0");
            settings.set ("covers.online", "0");
        }
        bench::keepServicesOffline();
        player = std::make_unique<Player> (Player::Files { database, folder.getChildFile ("artwork") });
        page = std::make_unique<SearchPage> (*player, navigator);
        page->setBounds (0, 0, 1280, 720);
        page->setVisible (true);
    }

    ~Fixture()
    {
        page.reset();
        player.reset();
        Theme::shutdown();
        folder.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder;
    StayingNavigator navigator;
    std::unique_ptr<Player> player;
    std::unique_ptr<SearchPage> page;
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

// Each iteration is one key of a typed query: the field grows by a letter
// (starting again when the query is complete), the page searches and a
// screen of it is painted.
void typing (benchmark::State& state, const char* query)
{
    auto& f = fixture();
    const juce::String typed (query);
    juce::Image screen (juce::Image::ARGB, 1280, 720, true);
    int length = 0;
    for (auto _ : state)
    {
        length = length % typed.length() + 1;
        f.page->field().setText (typed.substring (0, length), juce::dontSendNotification);
        f.page->refresh();
        juce::Graphics g (screen);
        f.page->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (f.page->table().songs().size());
    }
    state.counters["songs_found_last"] = (double) f.page->table().songs().size();
}

BENCHMARK_CAPTURE (typing, one_word, "midnight")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (typing, artist_name, "nina simone")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (typing, three_words, "love night jazz")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (typing, no_match, "zzyzx")->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
