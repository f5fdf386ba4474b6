/*
 * Checks the window-free navigation rules. It covers how NavigationHistory records, caps and steps
 * back through routes, which nav item a page highlights, how StartPage turns a name or environment
 * variable into a page or an action, and which ShortcutAction a key press maps to, depending on
 * whether a text editor has focus.
 */
#include "ui/KeyboardShortcuts.h"
#include "ui/NavigationHistory.h"
#include "ui/StartPage.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
Route artistRoute (const juce::String& name)
{
    // Route has four fields: page, name, a second string and a numeric id. An artist route uses
    // only the name.
    return { PageId::artist, name, {}, 0 };
}

TEST (NavigationHistory, TheSameRequestTwiceIsOneEntryButAnotherArgumentIsANewOne)
{
    // Visiting the same route twice in a row adds one entry, so the three visits leave two.
    NavigationHistory history;
    history.visit ({ PageId::artists });
    history.visit (artistRoute ("Nina Simone"));
    history.visit (artistRoute ("Nina Simone"));
    ASSERT_EQ (history.entries().size(), 2u);

    history.visit (artistRoute ("Miles Davis"));
    ASSERT_EQ (history.entries().size(), 3u);
    EXPECT_EQ (history.entries().back().name, "Miles Davis");

    // Equal means all four fields equal.
    history.visit ({ PageId::album, "Kind of Blue", "Miles Davis", 0 });
    history.visit ({ PageId::album, "Kind of Blue", "Various", 0 });
    history.visit ({ PageId::playlist, {}, {}, 4 });
    history.visit ({ PageId::playlist, {}, {}, 5 });
    EXPECT_EQ (history.entries().size(), 7u);
}

TEST (NavigationHistory, KeepsTheNewestFiftyOfSixty)
{
    NavigationHistory history;
    // Sixty distinct routes with ids 1 to 60. The cap drops the oldest 60 − 50 = 10, leaving ids
    // 11 to 60.
    for (int i = 1; i <= 60; ++i)
        history.visit ({ PageId::songInfo, {}, {}, i });

    const auto& entries = history.entries();
    ASSERT_EQ (entries.size(), 50u);
    EXPECT_EQ (entries.front().id, 11);
    EXPECT_EQ (entries.back().id, 60);
}

TEST (NavigationHistory, BackReturnsThePreviousRequestAndNeedsTwoEntries)
{
    NavigationHistory history;
    // Going back needs an entry to return to. Empty or single-entry histories give nothing, and
    // the single entry is kept.
    EXPECT_FALSE (history.takeBack().has_value());

    history.visit ({ PageId::artists });
    EXPECT_FALSE (history.takeBack().has_value());
    EXPECT_EQ (history.entries().size(), 1u);

    // A name with a non-ASCII letter, read as UTF-8.
    history.visit (artistRoute (juce::CharPointer_UTF8 ("Björk")));
    const auto previous = history.takeBack();
    ASSERT_TRUE (previous.has_value());
    EXPECT_EQ (*previous, Route { PageId::artists });

    // Visiting it again, as navigating does, leaves Artists as the last entry.
    history.visit (*previous);
    ASSERT_EQ (history.entries().size(), 1u);
    EXPECT_EQ (history.entries().back().page, PageId::artists);
}

TEST (NavigationHistory, ArgumentPagesHighlightTheListTheyBelongTo)
{
    const std::pair<PageId, PageId> cases[] = {
        { PageId::artist, PageId::artists }, { PageId::album, PageId::albums },
        { PageId::playlist, PageId::playlists }, { PageId::songInfo, PageId::songs },
        { PageId::queue, PageId::queue }, { PageId::importCd, PageId::importCd },
    };
    // Pages that show one artist, album, playlist or song highlight their list's item. Queue and
    // Import CD highlight themselves.
    for (const auto& [page, item] : cases)
        EXPECT_EQ (navigationItemFor (page), item) << (int) page;
}

TEST (StartPage, NamesOpenTheirPagesAndAnythingElseNothing)
{
    const std::pair<const char*, PageId> pages[] = {
        { "search", PageId::search },   { "songs", PageId::songs },         { "playlists", PageId::playlists },
        { "artists", PageId::artists }, { "albums", PageId::albums },       { "queue", PageId::queue },
        { "lyrics", PageId::lyrics },   { "equaliser", PageId::equaliser }, { "settings", PageId::settings },
        { "cd", PageId::importCd },
    };
    for (const auto& [name, page] : pages)
    {
        const auto start = StartPage::fromName (name);
        EXPECT_EQ (start.kind, StartPage::Kind::page) << name;
        EXPECT_EQ (start.page, page) << name;
    }

    // These names start an action rather than a page.
    const std::pair<const char*, StartPage::Kind> actions[] = {
        { "info", StartPage::Kind::songInfo },     { "album", StartPage::Kind::album },
        { "cover", StartPage::Kind::coverPicker }, { "mini", StartPage::Kind::miniPlayer },
        { "tags", StartPage::Kind::tagEditor },
    };
    for (const auto& [name, kind] : actions)
        EXPECT_EQ (StartPage::fromName (name).kind, kind) << name;

    // Matching is case-sensitive and does not trim spaces, alternative spellings are refused, and
    // "home", "import", "artist" and "playlist" open nothing.
    for (const auto* name : { "", "home", "Songs", " songs", "equalizer", "import", "artist", "playlist" })
        EXPECT_EQ (StartPage::fromName (name).kind, StartPage::Kind::none) << name;
}

TEST (StartPage, IsReadFromTheEnvironment)
{
    {
        test::ScopedEnvironment env;
        // The variable is set only inside this inner scope.
        env.set ("ZELVO_START_PAGE", "lyrics");
        EXPECT_EQ (StartPage::fromEnvironment().page, PageId::lyrics);
    }
    test::ScopedEnvironment env;
    // With the variable unset, fromEnvironment has no name to read and gives none.
    env.unset ("ZELVO_START_PAGE");
    EXPECT_EQ (StartPage::fromEnvironment().kind, StartPage::Kind::none);
}

struct ShortcutCase
{
    // Label streamed with a failure to tell the cases apart.
    const char* what;
    juce::KeyPress key;
    // Whether a text editor has keyboard focus when the key arrives.
    bool inTextEditor;
    ShortcutAction expected;
};

juce::KeyPress ctrl (int code, juce::juce_wchar text = 0)
{
    // Builds a Ctrl key press whose text character defaults to none.
    return juce::KeyPress (code, juce::ModifierKeys::ctrlModifier, text);
}

juce::KeyPress plain (int code, juce::juce_wchar text = 0)
{
    // Builds a key press with no modifiers, with an optional text character.
    return juce::KeyPress (code, juce::ModifierKeys(), text);
}

TEST (KeyboardShortcuts, FollowTheRules)
{
    const auto alt = juce::ModifierKeys::altModifier;
    using A = ShortcutAction;

    // Rules: a plain Space or arrow does nothing while typing. Ctrl arrows and Alt+Left work
    // either way. Ctrl letters are matched by key code in either case, whatever their text.
    // Ctrl+Return shares its text with Ctrl+M, so matching on text alone would confuse the two.
    const ShortcutCase cases[] = {
        { "Space elsewhere", plain (' ', ' '), false, A::togglePlay },
        { "Space while typing", plain (' ', ' '), true, A::none },
        { "Right", plain (juce::KeyPress::rightKey), false, A::seekForward },
        { "Left", plain (juce::KeyPress::leftKey), false, A::seekBackward },
        { "Right while typing", plain (juce::KeyPress::rightKey), true, A::none },
        { "Left while typing", plain (juce::KeyPress::leftKey), true, A::none },
        { "Ctrl+Left", ctrl (juce::KeyPress::leftKey), true, A::previous },
        { "Ctrl+Right", ctrl (juce::KeyPress::rightKey), false, A::next },
        { "Ctrl+Up", ctrl (juce::KeyPress::upKey), false, A::volumeUp },
        { "Ctrl+Down", ctrl (juce::KeyPress::downKey), true, A::volumeDown },
        { "Alt+Left", juce::KeyPress (juce::KeyPress::leftKey, alt, 0), false, A::back },
        { "Alt+Left while typing", juce::KeyPress (juce::KeyPress::leftKey, alt, 0), true, A::back },
        // Letters as a plain text character, as the X11 control character and as the key symbol alone.
        { "Ctrl+e", ctrl ('e', 'e'), false, A::showEqualiser },
        { "Ctrl+E with shift's capital", ctrl ('E', 'E'), false, A::showEqualiser },
        { "Ctrl+F as a control character", ctrl ('f', 0x06), true, A::showSearch },
        { "Ctrl+F by key code alone", ctrl ('F'), false, A::showSearch },
        { "Ctrl+l", ctrl ('l', 0x0c), false, A::showLyrics },
        { "Ctrl+q", ctrl ('q', 0x11), false, A::quit },
        { "Ctrl+m", ctrl ('m', 0x0d), false, A::toggleMute },
        { "Ctrl+n", ctrl ('n', 0x0e), false, A::toggleMiniPlayer },
        { "Ctrl+s", ctrl ('s', 0x13), true, A::toggleShuffle },
        { "Ctrl+t", ctrl ('t', 0x14), false, A::cycleRepeat },
        { "another Ctrl letter", ctrl ('x', 0x18), false, A::none },
        { "Ctrl+Return, whose text is Ctrl+M's", ctrl (juce::KeyPress::returnKey, 0x0d), false, A::none },
        { "a plain letter", plain ('f', 'f'), false, A::none },
        { "Return", plain (juce::KeyPress::returnKey), false, A::none },
    };

    // Each case gives its expected action, and its label names any case that fails.
    for (const auto& c : cases)
        EXPECT_EQ (shortcutFor (c.key, c.inTextEditor), c.expected) << c.what;
}
} // namespace
} // namespace zelvo
