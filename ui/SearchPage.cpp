/*
 * Searches the library as the user types. Each edit restarts a short timer, and a search runs when
 * it fires, when Return is pressed or when the page is shown. A search fills the song table with
 * up to songLimit results and builds artist cards whose lower-cased name contains the lower-cased
 * query. The artist grid is shown only when some artist matches, and a count text is painted at
 * the right of the title. The library's artists are read once and cached until the player reports
 * a library change.
 */
#include "ui/SearchPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Icons.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int fieldHeight = 42;
// The field sits to the right of a fieldLead-wide lead in the title area, centred in the rest and
// never wider than fieldMaxWidth.
constexpr int fieldLead = 150;
constexpr int fieldMaxWidth = 520;
// Upper bound on the height the artist cards take; they get less only when the page is shorter.
constexpr int artistRowsHeight = 226;
} // namespace

SearchPage::SearchPage (Player& p, Navigator& n)
    : player (p), navigator (n), artists (p), songs (p, n, SongTable::Mode::library)
{
    const auto& theme = Theme::get();
    searchField.setFont (theme.font (16.0f, FontWeight::Regular));
    searchField.setIndents (16, 10);
    searchField.setTextToShowWhenEmpty ("Search songs, artists, albums, genres, keys...", theme.palette().textDim);
    searchField.setTitle ("Search");
    searchField.setTooltip ("Words match anywhere in title, artist, album, genre or key; \"quoted words\" match as one phrase");
    searchField.addListener (this);

    addAndMakeVisible (searchField);
    // Added hidden; refresh makes the grid visible only when a search finds an artist.
    addChildComponent (artists);
    addAndMakeVisible (songs);
    player.addListener (this);
}

SearchPage::~SearchPage()
{
    // Undoes both registrations made in the constructor.
    player.removeListener (this);
    searchField.removeListener (this);
}

void SearchPage::show (const Route& route)
{
    // An empty route name keeps the field's current text. No notification is sent, so no typing
    // timer starts; the search below runs at once.
    if (route.name.isNotEmpty())
        searchField.setText (route.name, juce::dontSendNotification);
    // Any search still waiting on the typing pause is covered by the refresh below.
    stopTimer();
    refresh();

    // At start-up the page is shown before its window has the focus; the
    // main component hands the field the keys once it has.
    if (isShowing())
        searchField.grabKeyboardFocus();
}

void SearchPage::refresh()
{
    // Counts every run, including runs for an empty query.
    ++searches;
    const auto query = searchField.getText().trim();

    auto found = player.library().search (query, songLimit);
    // The library is asked for at most songLimit songs, so a count of songLimit means more may
    // exist: 500 found reads "500+ songs", 3 found reads countText (3, "song").
    const auto count = (int) found.size();
    songs.setSongs (std::move (found));

    // An empty query shows no artist cards.
    auto cards = query.isEmpty() ? std::vector<CardGrid::Card>() : matchingArtists (query);
    // Visibility is set before resized below, which gives the grid room only when it is visible.
    artists.setVisible (! cards.empty());
    artists.setCards (std::move (cards));

    if (query.isEmpty())
        result = {};
    else if (count >= songLimit)
        result = juce::String (songLimit) + "+ songs";
    else
        result = countText (count, "song");

    resized();
    repaint();
}

std::vector<CardGrid::Card> SearchPage::matchingArtists (const juce::String& query)
{
    // Rebuilt only after a library change, so typing never re-reads the artists.
    if (artistNamesStale)
    {
        artistNames.clear();
        for (auto& entry : player.library().artists())
            artistNames.push_back ({ entry.name.toLowerCase(), std::move (entry) });
        artistNamesStale = false;
    }

    // Case-folded substring match: the query "bea" matches an artist "The Beatles".
    const auto folded = query.toLowerCase();
    std::vector<CardGrid::Card> cards;
    for (const auto& artist : artistNames)
    {
        if (! artist.folded.contains (folded))
            continue;

        CardGrid::Card card;
        card.title = artist.entry.name;
        card.subtitle = countText (artist.entry.songCount, "song");
        card.artSongId = artist.entry.coverSongId;
        card.icon = Icons::person;
        card.round = true;
        // The name is captured by value, so the click still works after the cache is rebuilt.
        card.onClick = [this, name = artist.entry.name] { navigator.navigate ({ PageId::artist, name }); };
        cards.push_back (std::move (card));
        // Stops at artistLimit cards, taken in the library's artist order.
        if ((int) cards.size() == artistLimit)
            break;
    }
    return cards;
}

void SearchPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Search", {});
    if (result.isEmpty())
        return;

    const auto& theme = Theme::get();
    g.setColour (theme.palette().textDim);
    g.setFont (theme.font (13.0f, FontWeight::Medium));
    g.drawText (result, getTitleArea(), juce::Justification::centredRight, true);
}

void SearchPage::resized()
{
    auto below = layoutHeader (getLocalBounds(), {});
    const auto title = getTitleArea();
    // Example: a title 800 wide gives min (650, 520) = 520; a title 100 wide gives max (0, -50) =
    // 0.
    const auto fieldWidth = juce::jmax (0, juce::jmin (title.getWidth() - fieldLead, fieldMaxWidth));
    const auto lane = title.withTrimmedLeft (fieldLead);
    searchField.setBounds (lane.getX() + (lane.getWidth() - fieldWidth) / 2, title.getCentreY() - fieldHeight / 2,
                           fieldWidth, fieldHeight);

    // The cards take up to artistRowsHeight at the top; hidden cards get empty bounds, so the
    // songs fill everything under the header.
    if (artists.isVisible())
        artists.setBounds (below.removeFromTop (juce::jmin (below.getHeight(), artistRowsHeight)));
    else
        artists.setBounds ({});
    songs.setBounds (below.reduced (20, 0));
}

void SearchPage::textEditorTextChanged (juce::TextEditor&)
{
    // Restarting on each edit delays the search until typingPauseMs after the last key.
    startTimer (typingPauseMs);
}

void SearchPage::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return searches at once and drops the pending timed search.
    stopTimer();
    refresh();
}

void SearchPage::timerCallback()
{
    // Stopping first makes the timer fire once per pause rather than repeat.
    stopTimer();
    refresh();
}

void SearchPage::libraryChanged()
{
    // The cache is marked stale even while hidden; a hidden page searches again when it is next
    // shown.
    artistNamesStale = true;
    if (isVisible())
        refresh();
}
} // namespace zelvo
