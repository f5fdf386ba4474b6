/*
 * Drives a MainComponent through its window peer's key handling, its navigation calls, its
 * file-drop interface and a theme switch, and checks the player and page state each one leaves
 * behind. Every test calls the fixture's start() before it builds a component from *player. Keys
 * are handed to the peer rather than to a shortcut table, so these tests also cover the routing
 * between a focused text editor and the component itself.
 */
#include "PlayerWindowFixture.h"
#include "ui/MainComponent.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Adds helpers that put the component on the desktop, move keyboard focus and feed key presses in
// through the native peer, so that keys take the same route a real window would give them.
class MainComponentTest : public test::PlayerWindowTest
{
protected:
    /** The main component on screen, as its window shows it. */
    std::unique_ptr<MainComponent> showMain()
    {
        auto main = std::make_unique<MainComponent> (*player);
        main->setBounds (20, 20, 1200, 800);
        main->addToDesktop (0);
        main->setVisible (true);
        // Focus and key delivery below need a peer that is on screen, so this polls for it. A
        // timeout only records a failure and still returns the component.
        EXPECT_TRUE (test::waitUntil ([&] { return main->isShowing(); }));
        return main;
    }

    static bool focus (juce::Component& component)
    {
        // Focus can arrive later than the call. The helper polls hasKeyboardFocus with false,
        // which counts the component itself and not a child, and reports whether focus came.
        component.grabKeyboardFocus();
        return test::waitUntil ([&] { return component.hasKeyboardFocus (false); });
    }

    static bool press (MainComponent& main, const juce::KeyPress& key)
    {
        // The peer routes the key to the focused component and its parents in turn. The result is
        // whether any of them consumed it. The component must already be on the desktop, or
        // getPeer has nothing to return.
        return main.getPeer()->handleKeyPress (key);
    }

    // The key carries no text character, so a shortcut built this way has to be recognised by its
    // key code alone.
    static juce::KeyPress ctrl (int code) { return juce::KeyPress (code, juce::ModifierKeys::ctrlModifier, 0); }
};

TEST_F (MainComponentTest, SpaceTypesInATextEditorAndPlaysOrPausesElsewhere)
{
    // The song is started and then paused at once, so that a later Space press can show a change
    // from paused to playing.
    const auto id = addSong ("Naima", "John Coltrane");
    start().playSongs ({ id }, 0, false);
    player->togglePlay();
    ASSERT_FALSE (player->isPlaying());

    auto main = showMain();
    juce::TextEditor search;
    // The editor is placed on the current page, which makes it a descendant of main. While it has
    // focus, keys reach it before main.
    main->page (main->currentPage()).addAndMakeVisible (search);
    search.setBounds (40, 100, 300, 32);
    ASSERT_TRUE (focus (search));

    const auto before = player->position();
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_EQ (search.getText(), " ");
    EXPECT_FALSE (player->isPlaying());

    // The arrows move the caret, not the song.
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::leftKey)));
    // The typed space put the caret at 1, and Left takes it back to 0.
    EXPECT_EQ (search.getCaretPosition(), 0);
    // Delivers queued messages first, so that any seek the press posted has landed before the
    // position is compared.
    test::deliverPendingMessages();
    EXPECT_DOUBLE_EQ (player->position(), before);

    // Focus now leaves the editor. Space toggles playback twice, and the editor's text stays as it
    // was.
    ASSERT_TRUE (focus (*main));
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (player->isPlaying());
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (search.getText(), " ");

    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::rightKey)));
    // Right seeks ten seconds forward from the paused position. The check polls with a 0.05
    // tolerance because the position changes later, not within the press.
    EXPECT_TRUE (test::waitUntil ([&] { return std::abs (player->position() - (before + 10.0)) < 0.05; })) << player->position();
    // Two Left presses from before + 10 would reach before − 10. The position ending near zero
    // shows that a seek below the start stops at the start.
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (test::waitUntil ([&] { return player->position() < 0.05; })) << player->position();
}

TEST_F (MainComponentTest, CtrlKeysReachThePlayerAndThePages)
{
    start();
    auto main = showMain();
    ASSERT_TRUE (focus (*main));
    int miniPlayerSwitches = 0;
    // The mini-player callback is swapped for a counter, so Ctrl+N can be checked without any real
    // window.
    main->miniPlayerToggle = [&] { ++miniPlayerSwitches; };

    const auto volume = player->volume();
    EXPECT_TRUE (press (*main, ctrl (juce::KeyPress::upKey)));
    // Each step is 0.05, clamped at 1. For example, starting from 0.98, one press gives 1.0.
    EXPECT_NEAR (player->volume(), juce::jmin (1.0, volume + 0.05), 1e-6);
    EXPECT_TRUE (press (*main, ctrl (juce::KeyPress::downKey)));
    EXPECT_TRUE (press (*main, ctrl (juce::KeyPress::downKey)));
    // Two steps down take 0.1 off that value, clamped at 0. Starting from 1.0, they give 0.9.
    EXPECT_NEAR (player->volume(), juce::jmax (0.0, juce::jmin (1.0, volume + 0.05) - 0.1), 1e-6);

    // Muting is compared with the state before the press, because this test does not fix the
    // starting mute state.
    const bool muted = player->isMuted();
    EXPECT_TRUE (press (*main, ctrl ('m')));
    EXPECT_NE (player->isMuted(), muted);
    EXPECT_TRUE (press (*main, ctrl ('s')));
    EXPECT_TRUE (player->isShuffled());
    EXPECT_TRUE (press (*main, ctrl ('t')));
    // One Ctrl+T from the start state gives Repeat::all.
    EXPECT_EQ (player->repeatMode(), PlayQueue::Repeat::all);
    EXPECT_TRUE (press (*main, ctrl ('n')));
    EXPECT_EQ (miniPlayerSwitches, 1);

    // The loop visits equaliser, search and lyrics in that order, so the history ends on lyrics.
    const std::pair<int, PageId> pages[] = {
        { 'e', PageId::equaliser }, { 'f', PageId::search }, { 'l', PageId::lyrics },
    };
    for (const auto& [letter, page] : pages)
    {
        EXPECT_TRUE (press (*main, ctrl (letter)));
        EXPECT_EQ (main->currentPage(), page) << (char) letter;
        EXPECT_TRUE (main->page (page).isVisible());
    }

    // Alt+Left goes back through them.
    EXPECT_TRUE (press (*main, juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::altModifier, 0)));
    // Going back from lyrics lands on search, the page visited just before it, and lyrics is
    // hidden again.
    EXPECT_EQ (main->currentPage(), PageId::search);
    EXPECT_FALSE (main->page (PageId::lyrics).isVisible());
}

TEST_F (MainComponentTest, BackFromAnArtistReachedFromArtistsReturnsToArtists)
{
    start();
    MainComponent main (*player);
    ASSERT_EQ (main.currentPage(), PageId::settings); // no folders yet

    main.navigate (PageId::artists);
    main.navigate ({ PageId::artist, "Alice Coltrane" });
    // The artist page has no nav item of its own, so the artists item stays selected.
    EXPECT_EQ (main.navBar().getSelected(), PageId::artists);

    // History was settings, artists, artist. After one back it is settings, artists.
    main.back();
    EXPECT_EQ (main.currentPage(), PageId::artists);
    ASSERT_EQ (main.history().size(), 2u);
    EXPECT_EQ (main.history().back(), Route (PageId::artists));

    // The second back leaves only settings. The third back finds a single entry and changes
    // nothing.
    main.back();
    main.back(); // one entry left: nothing happens
    EXPECT_EQ (main.currentPage(), PageId::settings);
    EXPECT_EQ (main.history().size(), 1u);
}

TEST_F (MainComponentTest, TakesFoldersAndMusicFilesFromTheDesktop)
{
    start();
    MainComponent main (*player);
    const auto song = writeSong ("dropped");
    const auto notes = temp.file ("notes.txt");
    notes.replaceWithText ("not music");

    // Interest rules: a drop is wanted when any path is a folder or a music file, even alongside
    // other files. A drop with only text files, or with no paths, is refused.
    const struct
    {
        juce::StringArray paths;
        bool interested;
    } drags[] = {
        { { music().getFullPathName() }, true },
        { { song.getFullPathName() }, true },
        { { notes.getFullPathName(), song.getFullPathName() }, true },
        { { notes.getFullPathName() }, false },
        { { temp.file ("gone.flac").getFullPathName() }, true }, // judged by its name, like the library does
        { {}, false },
    };
    for (const auto& drag : drags)
        EXPECT_EQ (main.isInterestedInFileDrag (drag.paths), drag.interested) << drag.paths.joinIntoString (" ");

    // A folder alone: added, scanned, and the settings page shows it.
    main.navigate (PageId::albums);
    // The folder is added and the page switches to settings. The text file in the same drop is
    // ignored.
    main.filesDropped ({ music().getFullPathName(), notes.getFullPathName() }, 10, 10);
    EXPECT_TRUE (player->library().folders().contains (music().getFullPathName()));
    EXPECT_EQ (main.currentPage(), PageId::settings);

    // A folder and a song: the song plays and the page stays.
    const auto more = temp.file ("more music");
    more.createDirectory();
    main.navigate (PageId::albums);
    main.filesDropped ({ more.getFullPathName(), song.getFullPathName() }, 10, 10);
    EXPECT_TRUE (player->library().folders().contains (more.getFullPathName()));
    EXPECT_EQ (main.currentPage(), PageId::albums);
    // The status message is streamed with the failure to show why nothing is playing.
    ASSERT_TRUE (player->currentSongInfo().has_value()) << player->statusMessage();
    EXPECT_EQ (player->currentSongInfo()->path, song.getFullPathName());
    EXPECT_TRUE (player->isPlaying());
}

/** Counts the look-and-feel changes that reach it. */
struct LookAndFeelProbe : juce::Component
{
    // The component receives this call when its own look-and-feel or an ancestor's changes, so the
    // count shows whether a theme switch reached it.
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};

TEST_F (MainComponentTest, AThemeSwitchReachesEveryComponent)
{
    start();
    MainComponent main (*player);
    LookAndFeelProbe probe;
    main.page (PageId::queue).addAndMakeVisible (probe); // on a hidden page, too

    theme().setDark (false);
    // Polled, because the change need not arrive within setDark.
    EXPECT_TRUE (test::waitUntil ([&] { return probe.changes > 0; }));
}
} // namespace
} // namespace zelvo
