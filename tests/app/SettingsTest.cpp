/*
 * Drives DatabaseSettings over a database in a temporary folder. Values set go into the settings
 * table and come back after a reload, and typed reads parse stored text leniently. Setting an
 * unchanged value or removing an absent key writes nothing and notifies no one, and listeners may
 * remove themselves or others, or set keys, while being notified. storedValue and
 * settingsRowWrites query the database directly, so they show what was really written, not what
 * the settings object says.
 */
#include "core/Settings.h"
#include "library/Database.h"
#include "library/DatabaseSettings.h"
#include "library/Statement.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
struct Recorder : Settings::Listener
{
    // Keeps keys in the order they were notified, so tests compare the exact sequence.
    void settingChanged (const juce::String& key) override { keys.add (key); }
    juce::StringArray keys;
};

class SettingsTest : public ::testing::Test
{
protected:
    juce::String storedValue (const juce::String& key)
    {
        Statement q (db, "SELECT value FROM settings WHERE key = ?");
        q.bind (1, key);
        // "<absent>" marks a missing row, which an empty stored value could not show.
        return q.step() ? q.columnText (0) : juce::String ("<absent>");
    }

    int settingsRowWrites()
    {
        // total_changes counts every row this connection has written.
        Statement q (db, "SELECT total_changes()");
        // Comparing this count before and after a set tells whether that set wrote a row; -1 means
        // the query returned nothing.
        return q.step() ? (int) q.columnInt (0) : -1;
    }

    test::TempFolder temp;
    Database db { temp.file ("library.db") };
};

TEST_F (SettingsTest, WritesThroughAndReloads)
{
    {
        // The inner scope ends this object before the reload, so the reloaded one can find the
        // values only in the table.
        DatabaseSettings settings (db);
        settings.set ("player.volume", "0.500000");
        settings.set ("ui.theme", "light");
    }
    EXPECT_EQ (storedValue ("player.volume"), "0.500000");

    DatabaseSettings reloaded (db);
    EXPECT_EQ (reloaded.get ("ui.theme", "dark"), "light");
    EXPECT_DOUBLE_EQ (reloaded.getDouble ("player.volume", 0.8), 0.5);
    EXPECT_EQ (reloaded.get ("window.bounds", "fallback"), "fallback");
}

TEST_F (SettingsTest, TypedReads)
{
    DatabaseSettings settings (db);
    struct Case
    {
        const char* stored;
        juce::int64 asInt;
        double asDouble;
        bool asBool;
    };
    // Reads parse a leading number after spaces, with an optional sign; text with no number reads
    // 0, not the fallback 99; a bool is true for any nonzero integer read, so "0.25" is false;
    // "9000000000" shows that getInt does not cut values to 32 bits.
    const Case cases[] {
        { "1", 1, 1.0, true },
        { "0", 0, 0.0, false },
        { "2", 2, 2.0, true },
        { "yes", 0, 0.0, false },
        { "true", 0, 0.0, false },
        { "1abc", 1, 1.0, true },
        { "  -7", -7, -7.0, true },
        { "+3", 3, 3.0, true },
        { "", 0, 0.0, false },
        { "0.25", 0, 0.25, false },
        { "9000000000", 9000000000LL, 9e9, true },
    };

    for (const auto& c : cases)
    {
        settings.set ("k", c.stored);
        EXPECT_EQ (settings.getInt ("k", 99), c.asInt) << c.stored;
        EXPECT_DOUBLE_EQ (settings.getDouble ("k", 99.0), c.asDouble) << c.stored;
        EXPECT_EQ (settings.getBool ("k", true), c.asBool) << c.stored;
    }

    // Only an absent key yields the fallback passed in.
    EXPECT_EQ (settings.getInt ("absent", 42), 42);
    EXPECT_DOUBLE_EQ (settings.getDouble ("absent", 0.8), 0.8);
    EXPECT_TRUE (settings.getBool ("absent", true));
}

TEST_F (SettingsTest, UnchangedValueNeitherWritesNorNotifies)
{
    DatabaseSettings settings (db);
    Recorder recorder;
    settings.addListener (&recorder);

    settings.set ("player.repeat", "1");
    // Counted after the first set, so the repeat must add no row write at all.
    const int writes = settingsRowWrites();
    settings.set ("player.repeat", "1");

    EXPECT_EQ (settingsRowWrites(), writes);
    EXPECT_EQ (recorder.keys, juce::StringArray ({ "player.repeat" }));

    settings.set ("player.repeat", "2");
    EXPECT_EQ (recorder.keys.size(), 2);
    settings.removeListener (&recorder);
}

TEST_F (SettingsTest, RemoveDeletesTheRowAndNotifiesOnlyWhenPresent)
{
    DatabaseSettings settings (db);
    settings.set ("lastfm.session", "abc");
    Recorder recorder;
    settings.addListener (&recorder);

    // Removing a key that was never set notifies no one.
    settings.remove ("never.set");
    EXPECT_TRUE (recorder.keys.isEmpty());

    settings.remove ("lastfm.session");
    EXPECT_EQ (recorder.keys, juce::StringArray ({ "lastfm.session" }));
    EXPECT_EQ (settings.get ("lastfm.session", {}), "");
    // After removal, typed reads fall back to the given default just as they would for a key never
    // set.
    EXPECT_EQ (settings.getInt ("lastfm.session", 5), 5);
    EXPECT_EQ (storedValue ("lastfm.session"), "<absent>");
    settings.removeListener (&recorder);
}

TEST_F (SettingsTest, ListenersMayRemoveThemselvesAndOthersWhileNotified)
{
    DatabaseSettings settings (db);

    struct SelfRemoving : Settings::Listener
    {
        Settings& s;
        int calls = 0;
        explicit SelfRemoving (Settings& owner) : s (owner) {}
        void settingChanged (const juce::String&) override
        {
            ++calls;
            s.removeListener (this);
        }
    };

    struct RemovesOther : Settings::Listener
    {
        Settings& s;
        Settings::Listener* victim = nullptr;
        int calls = 0;
        explicit RemovesOther (Settings& owner) : s (owner) {}
        void settingChanged (const juce::String&) override
        {
            ++calls;
            s.removeListener (victim);
        }
    };

    SelfRemoving first (settings);
    Recorder second;
    RemovesOther third (settings);
    Recorder fourth;
    third.victim = &fourth;

    // As the expectations show, listeners are called in the order they were added: first removes
    // itself, second still runs, and third removes fourth before fourth is reached, so fourth is
    // never called.
    for (Settings::Listener* l : std::initializer_list<Settings::Listener*> { &first, &second, &third, &fourth })
        settings.addListener (l);

    settings.set ("a", "1");
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.keys.size(), 1);
    EXPECT_EQ (third.calls, 1);
    EXPECT_EQ (fourth.keys.size(), 0);

    settings.set ("a", "2");
    // In the second round only second and third remain, so first stays at one call.
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.keys.size(), 2);
    EXPECT_EQ (third.calls, 2);

    // Only these two are still registered; first removed itself and third removed fourth.
    settings.removeListener (&second);
    settings.removeListener (&third);
}

TEST_F (SettingsTest, NestedChangesFromAListenerReachEveryone)
{
    DatabaseSettings settings (db);

    struct Chained : Settings::Listener
    {
        Settings& s;
        explicit Chained (Settings& owner) : s (owner) {}
        void settingChanged (const juce::String& key) override
        {
            // The nested set runs while eq.gains is still being announced; the nested call for
            // eq.preset does not match here.
            if (key == "eq.gains")
            {
                s.set ("eq.preset", "Custom");
                s.removeListener (this);
            }
        }
    };

    Chained chained (settings);
    Recorder recorder;
    settings.addListener (&chained);
    settings.addListener (&recorder);

    settings.set ("eq.gains", "1,2,3");
    // The nested notification reaches the recorder before the outer one does, so eq.preset comes
    // first.
    EXPECT_EQ (recorder.keys, juce::StringArray ({ "eq.preset", "eq.gains" }));
    EXPECT_EQ (settings.get ("eq.preset"), "Custom");
    settings.removeListener (&recorder);
}

TEST (SettingsWithoutDatabase, ReadsDefaultsAndStillNotifies)
{
    test::TempFolder temp;
    // A directory at the database path makes opening it fail.
    temp.file ("library.db").createDirectory(); // a folder where the file should be
    Database db (temp.file ("library.db"));
    ASSERT_FALSE (db.isOpen());

    DatabaseSettings settings (db);
    Recorder recorder;
    settings.addListener (&recorder);

    EXPECT_DOUBLE_EQ (settings.getDouble ("player.volume", 0.8), 0.8);
    settings.set ("player.volume", "0.300000");
    // With no open database, the value set is still read back and its listener notified once.
    EXPECT_DOUBLE_EQ (settings.getDouble ("player.volume", 0.8), 0.3);
    EXPECT_EQ (recorder.keys.size(), 1);
    settings.removeListener (&recorder);
}
} // namespace
} // namespace zelvo
