/*
 * Builds the home page's three song sections (recently added, recently played and most played)
 * from the library, each as a labelled CardGrid in a vertically scrolling view. refresh rebuilds
 * all cards and then re-lays them out through resized; library changes while the page shows go
 * through the pacer. With an empty library the sections disappear and the page paints a welcome
 * text instead, switching its second line as a scan starts or stops; the "add folder" button is
 * shown only when there are no folders either.
 */
#include "ui/HomePage.h"

#include "playback/Player.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

#include <unordered_set>

namespace zelvo
{
namespace
{
// The number of history entries read before repeats are removed, so fewer than sectionSize
// distinct songs can remain when the history repeats often.
constexpr int historyLength = 200;

const char* const sectionTitles[HomePage::sectionCount] = { "Recently Added Songs", "Recently Played Songs", "Most Played Songs" };

/** The history reduced to distinct songs, in the order they first appear. */
std::vector<Song> distinctSongs (std::vector<Song> history, size_t limit)
{
    std::unordered_set<juce::int64> seen;
    std::vector<Song> result;
    // Every song is still marked as seen after the limit is reached, but only the first limit
    // distinct ones are kept.
    for (auto& song : history)
        if (seen.insert (song.id).second && result.size() < limit)
            result.push_back (std::move (song));
    return result;
}
} // namespace

HomePage::HomePage (Player& p, Navigator& n) : player (p), navigator (n)
{
    view.setScrollBarsShown (true, false);
    view.setScrollBarThickness (12);
    view.setViewedComponent (&content, false);
    addAndMakeVisible (view);

    for (int i = 0; i < sectionCount; ++i)
    {
        auto& label = labels[(size_t) i];
        label.setText (sectionTitles[i], juce::dontSendNotification);
        label.setFont (Theme::get().font (20.0f, FontWeight::Medium));
        label.setBorderSize ({});
        // The accent is the same in both themes.
        label.setColour (juce::Label::textColourId, Theme::get().palette().accent);
        content.addChildComponent (label);

        grids[(size_t) i] = std::make_unique<CardGrid> (player);
        content.addChildComponent (*grids[(size_t) i]);
    }

    addFolder.setPrimary (true);
    addFolder.onClick = [this] { navigator.navigate (PageId::settings); };
    addChildComponent (addFolder);

    player.addListener (this);
}

HomePage::~HomePage()
{
    player.removeListener (this);
}

CardGrid::Card HomePage::songCard (const std::vector<juce::int64>& sectionIds, int index, const Song& song)
{
    CardGrid::Card card;
    card.title = song.title;
    card.subtitle = song.artist.isNotEmpty() ? song.artist : juce::String ("Unknown artist");
    card.artSongId = song.hasArtwork ? song.id : 0;
    card.icon = Icons::musicNote;

    // The card's callbacks outlive this call, so they capture raw pointers to the player and
    // navigator and a copy of the section's ids rather than this.
    auto* p = &player;
    auto* nav = &navigator;
    const auto id = song.id;
    // Clicking a card plays the whole section starting at this card's position.
    card.onClick = [p, sectionIds, index] { p->playSongs (sectionIds, index, false); };
    card.onPlay = card.onClick;
    card.onMenu = [p, nav, id] (juce::PopupMenu& menu) {
        menu.addItem ("Play next", [p, id] { p->playNext ({ id }); });
        menu.addItem ("Add to queue", [p, id] { p->addToQueue ({ id }); });
        // "Info" is greyed out when the navigator cannot show the song info page.
        menu.addItem ("Info", nav->canShow (PageId::songInfo), false, [nav, id] { nav->navigate ({ PageId::songInfo, {}, {}, id }); });
    };
    return card;
}

void HomePage::refresh()
{
    pacer.cancel();
    auto& library = player.library();
    const std::vector<Song> lists[sectionCount] = {
        library.recentlyAdded (sectionSize),
        distinctSongs (library.recentlyPlayed (historyLength), sectionSize),
        library.mostPlayed (sectionSize),
    };

    for (int i = 0; i < sectionCount; ++i)
    {
        // ids and cards are in the same order, so index k in each card points to that card's song
        // in ids.
        const auto ids = Library::idsOf (lists[i]);
        std::vector<CardGrid::Card> cards;
        for (int k = 0; k < (int) lists[i].size(); ++k)
            cards.push_back (songCard (ids, k, lists[i][(size_t) k]));
        grids[(size_t) i]->setCards (std::move (cards));
    }

    libraryEmpty = library.allSongs().empty();
    scanning = player.scanner().isScanning();
    addFolder.setVisible (libraryEmpty && library.folders().isEmpty());
    // The number of visible sections may have changed, so the content is measured again.
    resized();
    repaint();
}

void HomePage::libraryChanged()
{
    if (isShowing())
        pacer.request();
}

void HomePage::statusChanged() { followScanning(); }
void HomePage::libraryScanned (const ScanReport&) { followScanning(); }

void HomePage::followScanning()
{
    // The scan state is tracked only while the welcome text is showing, since nothing else on the
    // page depends on it; scanning is refreshed in full by refresh.
    if (libraryEmpty && scanning != player.scanner().isScanning())
    {
        scanning = ! scanning;
        repaint();
    }
}

void HomePage::paint (juce::Graphics& g)
{
    // With songs in the library the sections draw themselves; the page paints only the welcome
    // text.
    if (! libraryEmpty)
        return;

    const auto& theme = Theme::get();
    g.setColour (theme.palette().text);
    g.setFont (theme.font (24.0f, FontWeight::Medium));
    g.drawText ("Welcome to ZELVO", 0, (getHeight() - 40) / 2 - 40, getWidth(), 40, juce::Justification::centred, true);

    g.setColour (theme.palette().textDim);
    g.setFont (theme.font (14.0f, FontWeight::Regular));
    g.drawText (scanning ? "Scanning your music..." : "Add a folder of music to get started",
                0, (getHeight() - 30) / 2, getWidth(), 30, juce::Justification::centred, true);
}

void HomePage::resized()
{
    view.setBounds (getLocalBounds());
    layoutContent();

    const auto width = addFolder.idealWidth();
    // Placed just below the welcome lines, centred at its ideal width.
    addFolder.setBounds ((getWidth() - width) / 2, (getHeight() - 40) / 2 + 40, width, 40);
}

void HomePage::layoutContent()
{
    // Measured as if the scroll bar were there, then without it if not needed.
    auto place = [this] (int width) {
        int y = 16;
        for (int i = 0; i < sectionCount; ++i)
        {
            auto& grid = *grids[(size_t) i];
            const bool shown = ! grid.cards().empty();
            grid.setVisible (shown);
            labels[(size_t) i].setVisible (shown);
            if (! shown)
                continue;

            const auto height = grid.heightForWidth (width);
            labels[(size_t) i].setBounds (28, y, width - 56, 40);
            grid.setBounds (0, y + 44, width, height);
            // Each section takes 40 for its label, a 4 gap, the grid and an 8 gap: two grids of
            // 200 and 300 give 16 + 252 + 352 = 620.
            y += height + 52;
        }
        return y;
    };

    auto width = view.getWidth();
    auto height = place (width);
    if (height > view.getHeight())
    {
        // Only when the content overflows does it lose the scroll bar's 12 pixels of width, and it
        // is measured again because narrower grids can be taller.
        width -= view.getScrollBarThickness();
        height = place (width);
    }
    content.setSize (juce::jmax (0, width), height);
}
} // namespace zelvo
