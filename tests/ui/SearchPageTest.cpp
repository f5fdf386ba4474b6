/*
 * Tests of the search page against song rows written straight into the database before the player
 * starts. A search given through show runs at once, after which the tests read the table's titles,
 * the artist cards and the result text. Text typed into the field is searched only after a pause,
 * which searchCount shows. The recording navigator shows where a clicked artist card leads.
 */
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "library/Transaction.h"
#include "ui/SearchPage.h"

namespace zelvo
{
namespace
{
class SearchPageTest : public test::PlayerWindowTest
{
protected:
    // Inserts a song row with a unique path (/m/1.flac, /m/2.flac and so on, from the files
    // counter) and returns its id.
    juce::int64 song (const juce::String& title, const juce::String& artist, const juce::String& album = {})
    {
        return test::insertSong (*db, test::SongRow ("/m/" + juce::String (++files) + ".flac").withTitle (title).withArtist (artist).withAlbum (album));
    }

    std::unique_ptr<SearchPage> makePage()
    {
        auto page = std::make_unique<SearchPage> (*player, navigator);
        page->setSize (1200, 800);
        page->setVisible (true);
        return page;
    }

    static std::vector<juce::String> titles (SearchPage& page)
    {
        std::vector<juce::String> found;
        for (const auto& s : page.table().songs())
            found.push_back (s.title);
        return found;
    }

    static std::vector<juce::String> artistCards (SearchPage& page)
    {
        std::vector<juce::String> found;
        for (const auto& c : page.artistCards().cards())
            found.push_back (c.title);
        return found;
    }

    static juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    // Routes the page to search with the given text, and the checks right after it show the
    // results are already there.
    void search (SearchPage& page, const juce::String& text)
    {
        page.show ({ PageId::search, text });
    }

    test::RecordingNavigator navigator;
    int files = 0;
};

TEST_F (SearchPageTest, QueriesMatchAsTheLibraryDefinesWithPhrasesAndCaseFolding)
{
    song ("Help Me Rhonda", "The Beach Boys");
    song ("Me Help", "Nobody");
    // Names given as UTF-8 bytes check that case folding works beyond ASCII.
    song (utf8 ("\xc3\x89\x63lair de lune"), utf8 ("Bj\xc3\xb6rk"));
    song ("Plain", utf8 ("\xc3\x89\x64ith"), "Live");
    start();
    auto page = makePage();

    struct Case
    {
        juce::String query;
        std::vector<juce::String> songs;
        std::vector<juce::String> artists;
        juce::String result;
    };
    // Unquoted words match in any order, so "help me" also finds "Me Help". Quotes require the
    // exact phrase. A word can match the album too: "live" finds Plain only through its album.
    const std::vector<Case> cases {
        { "help me", { "Help Me Rhonda", "Me Help" }, {}, "2 songs" },
        { "\"help me\"", { "Help Me Rhonda" }, {}, "1 song" },
        { utf8 ("\xc3\xa9\x63LAIR"), { utf8 ("\xc3\x89\x63lair de lune") }, {}, "1 song" },
        { utf8 ("BJ\xc3\x96RK"), { utf8 ("\xc3\x89\x63lair de lune") }, { utf8 ("Bj\xc3\xb6rk") }, "1 song" },
        { utf8 ("\xc3\xa9\x64ith live"), { "Plain" }, {}, "1 song" },
        { "zzz", {}, {}, "0 songs" },
    };
    for (const auto& c : cases)
    {
        search (*page, c.query);
        EXPECT_EQ (titles (*page), c.songs) << c.query;
        EXPECT_EQ (artistCards (*page), c.artists) << c.query;
        EXPECT_EQ (page->resultText(), c.result) << c.query;
        // The artist card strip is visible exactly when some artist matches.
        EXPECT_EQ (page->artistCards().isVisible(), ! c.artists.empty()) << c.query;
    }
}

TEST_F (SearchPageTest, AnEmptyFieldShowsNoCardsAndNoCount)
{
    song ("Anything", "Someone");
    start();
    auto page = makePage();
    search (*page, "some");
    EXPECT_FALSE (page->artistCards().cards().empty());
    // Text of only spaces, set without a notification and then refreshed, counts as empty: no
    // cards, no count and no rows.
    page->field().setText ("   ", juce::dontSendNotification);
    page->refresh();
    EXPECT_TRUE (page->artistCards().cards().empty());
    EXPECT_FALSE (page->artistCards().isVisible());
    EXPECT_EQ (page->resultText(), "");
    EXPECT_TRUE (page->table().songs().empty());
}

TEST_F (SearchPageTest, SevenHundredMatchesShow500RowsAnd500Plus)
{
    {
        // All 700 inserts go into one transaction, which is committed before start().
        Transaction batch (*db);
        ASSERT_TRUE (batch.begin());
        for (int i = 0; i < 700; ++i)
            song ("Common tune " + juce::String (i), "Artist " + juce::String (i % 3));
        ASSERT_TRUE (batch.commit());
    }
    start();
    auto page = makePage();
    search (*page, "common");
    // Both the stored rows and the list model stop at 500, and the text reads "500+ songs" rather
    // than 700.
    EXPECT_EQ (page->table().songs().size(), 500u);
    EXPECT_EQ (page->table().listBox().getModel()->getNumRows(), 500);
    EXPECT_EQ (page->resultText(), "500+ songs");
}

TEST_F (SearchPageTest, SixMatchingArtistsGiveFiveCardsInTheLibrarysOrder)
{
    // Six artist names contain "band" in mixed case, and Unrelated does not.
    for (const auto* name : { "Zed Band", "band of six", "Alpha Band", "Band C", "Oh Band", "Mid band", "Unrelated" })
        song ("Song by " + juce::String (name), name);
    start();
    auto page = makePage();
    search (*page, "BAND");
    // Five cards appear, sorted without regard to case, so Zed Band, which sorts last, is left
    // out.
    EXPECT_EQ (artistCards (*page), (std::vector<juce::String> { "Alpha Band", "Band C", "band of six", "Mid band", "Oh Band" }));
    for (const auto& card : page->artistCards().cards())
    {
        // Artist cards are round, count songs, and have no play or menu action. A click navigates
        // to the artist's page by name.
        EXPECT_TRUE (card.round);
        EXPECT_EQ (card.subtitle, "1 song");
        EXPECT_EQ (card.onPlay, nullptr);
        EXPECT_EQ (card.onMenu, nullptr);
    }
    page->artistCards().cards()[1].onClick();
    ASSERT_EQ (navigator.routes.size(), 1u);
    EXPECT_EQ (navigator.routes[0], Route (PageId::artist, "Band C"));
    // The cards take the top of the page below the header; the table the rest.
    EXPECT_EQ (page->artistCards().getHeight(), 226);
    EXPECT_GE (page->table().getY(), page->artistCards().getBottom());
}

TEST_F (SearchPageTest, TypingQuicklyRunsOneSearchAfterThePause)
{
    song ("Needle", "Hay");
    song ("Other", "Hay");
    start();
    auto page = makePage();
    // An empty search first gives the counter a baseline.
    search (*page, "");
    const auto before = page->searchCount();

    for (const auto* key : { "n", "e", "e", "d", "l" })
        page->field().insertTextAtCaret (key);
    EXPECT_EQ (page->searchCount(), before);

    // After the pause, exactly one search has run, for "needl", which matches only Needle. Another
    // 400 ms brings no further search.
    ASSERT_TRUE (test::waitUntil ([&] { return page->searchCount() > before; }));
    EXPECT_EQ (page->searchCount(), before + 1);
    EXPECT_EQ (titles (*page), (std::vector<juce::String> { "Needle" }));
    test::runMessageLoopFor (400);
    EXPECT_EQ (page->searchCount(), before + 1);

    // Return searches at once.
    page->field().insertTextAtCaret ("x");
    // Return searches without waiting for the pause, and "needlx" matches nothing.
    page->field().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (test::waitUntil ([&] { return page->searchCount() == before + 2; }));
    EXPECT_FALSE (page->searchPending());
    EXPECT_TRUE (page->table().songs().empty());
}

TEST_F (SearchPageTest, TheSearchFollowsLibraryChangesAndKeepsItsText)
{
    const auto id = song ("Findme", "A");
    start();
    auto page = makePage();
    search (*page, "findme");
    ASSERT_EQ (page->table().songs().size(), 1u);
    // The removal reaches the page later, so the check uses waitUntil. A later show with empty
    // text keeps "findme" in the field.
    player->removeSongs ({ id });
    ASSERT_TRUE (test::waitUntil ([&] { return page->table().songs().empty(); }));
    EXPECT_EQ (page->resultText(), "0 songs");
    search (*page, "");
    EXPECT_EQ (page->field().getText(), "findme");
}
} // namespace
} // namespace zelvo
