// The library on screen at 100,000 songs, with the real player and pages:
// start to the first painted Home page, opening the Songs page, a re-sort
// from the header with its repaint, scrolling one screen, a full repaint of
// the Albums grid, and the resident memory with the Songs page showing and
// one screen of covers cached. Paints go to an image with JUCE's software
// renderer, which is what draws the window on Linux.

#include "core/SettingsKeys.h"
#include "library/DatabaseSettings.h"
#include "metadata/ArtworkLoading.h"
#include "playback/Player.h"
#include "support/GeneratedLibrary.h"
#include "support/OfflineServices.h"
#include "ui/AlbumsPage.h"
#include "ui/MainComponent.h"
#include "ui/SongsPage.h"
#include "ui/Theme.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
using namespace zelvo;
using Clock = std::chrono::steady_clock;

constexpr int pageWidth = 1360;
constexpr int pageHeight = 860 - 56 - 118; // the default window less the navigation and player bars

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

double millisecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

void paint (juce::Component& component, juce::Image& canvas)
{
    juce::Graphics g (canvas);
    g.fillAll (Theme::get().palette().background);
    component.paintEntireComponent (g, false);
}

/** Does nothing: pages only ask it for other pages. */
struct StayingNavigator : Navigator
{
    void navigate (const Route&) override {}
    void back() override {}
    void editTags (juce::int64) override {}
    void toggleMiniPlayer() override {}
};

struct World
{
    juce::File folder;
    std::unique_ptr<Player> player;
    StayingNavigator navigator;
    double startMs = 0.0;
};

World& world()
{
    static World w;
    return w;
}

void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

/** A cover in the artwork cache's folder for each song, as an earlier run leaves them. */
void cacheCovers (const std::vector<juce::int64>& ids)
{
    juce::Image cover (juce::Image::RGB, 160, 160, true);
    juce::Graphics (cover).setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::purple, 160, 160, false));
    juce::Graphics (cover).fillAll();
    juce::MemoryOutputStream bytes;
    juce::JPEGImageFormat().writeImageToStream (cover, bytes);

    const auto artwork = world().player->files().artworkFolder;
    artwork.createDirectory();
    for (const auto id : ids)
        ArtworkFiles::diskCache (artwork, id, 160).replaceWithData (bytes.getData(), bytes.getDataSize());
}

void waitForCovers()
{
    auto& cache = world().player->artworkCache();
    while (cache.jobsInFlight() > 0)
        drainMessages();
    for (int i = 0; i < 20; ++i)
        drainMessages();
}

void BM_OpenSongsPage (benchmark::State& state)
{
    auto& player = *world().player;
    juce::Image canvas (juce::Image::ARGB, pageWidth, pageHeight, true);
    for (auto _ : state)
    {
        const auto start = Clock::now();
        SongsPage page (player, world().navigator);
        page.setSize (pageWidth, pageHeight);
        page.refresh();
        paint (page, canvas);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }
}
BENCHMARK (BM_OpenSongsPage)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (10);

void BM_ResortAndRepaint (benchmark::State& state)
{
    auto& player = *world().player;
    SongsPage page (player, world().navigator);
    page.setSize (pageWidth, pageHeight);
    page.refresh();
    juce::Image canvas (juce::Image::ARGB, pageWidth, pageHeight, true);

    auto& table = page.table();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const SongTableLayout::Column columns[] = { SongTableLayout::artist, SongTableLayout::year, SongTableLayout::title, SongTableLayout::length };
    int n = 0;
    for (auto _ : state)
    {
        const auto x = table.listBox().getX() + table.rowLayout()[columns[n++ % 4]].getCentreX();
        const juce::Point<float> at ((float) x, 10.0f);
        const juce::MouseEvent click (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0, 0, 0, 0, 0, &table, &table,
                                      juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
        const auto start = Clock::now();
        table.mouseUp (click);
        paint (page, canvas);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }
    player.settings().set (settingKeys::songsSort, "0");
}
BENCHMARK (BM_ResortAndRepaint)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (20);

void BM_ScrollOneScreen (benchmark::State& state)
{
    auto& player = *world().player;
    SongsPage page (player, world().navigator);
    page.setSize (pageWidth, pageHeight);
    page.refresh();
    juce::Image canvas (juce::Image::ARGB, pageWidth, pageHeight, true);
    paint (page, canvas);

    auto& view = *page.table().listBox().getViewport();
    int y = 0;
    for (auto _ : state)
    {
        y += view.getViewHeight();
        const auto start = Clock::now();
        view.setViewPosition (0, y);
        // The rows of the new screen: the table's own area.
        juce::Graphics g (canvas);
        page.table().paintEntireComponent (g, false);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }
}
BENCHMARK (BM_ScrollOneScreen)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (200);

void BM_AlbumsGridRepaint (benchmark::State& state)
{
    auto& player = *world().player;
    AlbumsPage page (player, world().navigator);
    page.setSize (pageWidth, pageHeight);
    page.refresh();

    // One screen of album covers in the cache, as after a first look.
    std::vector<juce::int64> covers;
    for (const auto& card : page.cards().grid().cards())
        if (card.artSongId != 0 && covers.size() < 60)
            covers.push_back (card.artSongId);
    cacheCovers (covers);
    juce::Image canvas (juce::Image::ARGB, pageWidth, pageHeight, true);
    paint (page, canvas);
    waitForCovers();

    for (auto _ : state)
    {
        const auto start = Clock::now();
        paint (page, canvas);
        state.SetIterationTime (millisecondsSince (start) / 1000.0);
    }
    state.counters["albums"] = (double) page.cards().grid().cards().size();
}
BENCHMARK (BM_AlbumsGridRepaint)->Unit (benchmark::kMillisecond)->UseManualTime()->Iterations (50);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    bench::keepServicesOffline();

    // A data folder of its own holding a copy of the generated library.
    auto& w = world();
    w.folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zelvo-bench").getChildFile ("browse-data");
    w.folder.deleteRecursively();
    w.folder.createDirectory();
    const auto database = w.folder.getChildFile ("library.db");
    bench::generatedLibrary().copyFileTo (database);
    {
        // Nothing else competes: no background analysis.
        Database db (database);
        DatabaseSettings (db).set (settingKeys::analysisBackground, "0");
    }

    // Start to the first painted Home page: look and feel, player (which
    // loads the library), the main component with every page, one paint.
    const auto start = Clock::now();
    Theme::initialise();
    w.player = std::make_unique<Player> (Player::Files { database, w.folder.getChildFile ("artwork") });
    double homeMs = 0.0;
    {
        MainComponent main (*w.player);
        main.setSize (pageWidth, 860);
        juce::Image canvas (juce::Image::ARGB, pageWidth, 860, true);
        paint (main, canvas);
        homeMs = millisecondsSince (start);
    }
    drainMessages();

    // Resident memory with the Songs page showing and its first screen of covers cached.
    double resident = 0.0;
    {
        SongsPage page (*w.player, w.navigator);
        page.setSize (pageWidth, pageHeight);
        page.refresh();
        std::vector<juce::int64> firstScreen;
        for (size_t i = 0; i < 20 && i < page.table().songs().size(); ++i)
            firstScreen.push_back (page.table().songs()[i].id);
        cacheCovers (firstScreen);
        juce::Image canvas (juce::Image::ARGB, pageWidth, pageHeight, true);
        paint (page, canvas);
        waitForCovers();
        paint (page, canvas);
        resident = residentMegabytes();
    }

    std::printf ("%zu songs. Start to the first painted Home page: %.0f ms (goal 1500). "
                 "Resident memory with the Songs page and one screen of covers: %.1f MB (goal 250).\n",
                 w.player->library().allSongs().size(), homeMs, resident);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    w.player.reset();
    Theme::shutdown();
    w.folder.deleteRecursively();
    return 0;
}
