/*
 * Checks the table that allSettingKeys returns against the stored settings: every default must
 * parse as its key's declared type, every name must be dotted lower camel case and appear only
 * once, and DatabaseSettings must read each key by its table entry. A fresh database in a
 * temporary folder backs each fixture test. The helpers readsAs, typedRead and otherValue turn a
 * key's type into a parse check, a numeric read and a value to store that differs from the
 * default.
 */
#include "core/Settings.h"
#include "core/SettingsKeys.h"
#include "library/Database.h"
#include "library/DatabaseSettings.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

namespace zelvo
{
namespace
{
using Type = SettingKey::Type;

// Booleans pass only as exactly "0" or "1"; integers as an optional minus and digits, so "+3" and
// " 3" fail; reals must be non-empty and wholly consumed by strtod, so "0.8" passes while "0.8x"
// fails because end stops at the x; any text passes, empty included.
bool readsAs (Type type, const std::string& text)
{
    switch (type)
    {
        case Type::boolean: return text == "0" || text == "1";
        case Type::integer: return std::regex_match (text, std::regex (R"(-?\d+)"));
        case Type::real:
        {
            char* end = nullptr;
            std::strtod (text.c_str(), &end);
            return ! text.empty() && *end == 0;
        }
        case Type::text: return true;
    }
    return false;
}

// The read of the key's own type, as a number (booleans as 0 or 1).
double typedRead (const Settings& settings, const SettingKey& key)
{
    // Calls the getter that matches the key's type; text keys have no numeric read, so asking for
    // one fails the test.
    switch (key.type)
    {
        case Type::boolean: return settings.getBool (key) ? 1.0 : 0.0;
        case Type::integer: return (double) settings.getInt (key);
        case Type::real: return settings.getDouble (key);
        case Type::text: break;
    }
    ADD_FAILURE() << key.name << " is text";
    return 0.0;
}

// A value of the key's type that is not its default.
juce::String otherValue (const SettingKey& key)
{
    // A boolean with default "1" gets "0" and any other boolean default gets "1"; text gets a
    // prefix, so a default "dark" becomes "stored dark".
    const juce::String fallback (key.defaultValue);
    switch (key.type)
    {
        case Type::boolean: return fallback == "1" ? "0" : "1";
        case Type::integer: return "7";
        case Type::real: return "0.25";
        case Type::text: break;
    }
    return "stored " + fallback;
}

TEST (SettingKeys, EveryDefaultReadsAsItsTypeAndEveryNameIsDottedLowerCamelCase)
{
    // One lowercase word, one dot, then a lowercase letter and letters only: "player.queueIndex"
    // matches, while "Player.volume" and "player.queue.index" do not.
    const std::regex dottedName (R"([a-z]+\.[a-z][A-Za-z]*)");
    for (const auto& key : allSettingKeys())
    {
        EXPECT_TRUE (readsAs (key.type, key.defaultValue)) << key.name << " = \"" << key.defaultValue << "\"";
        EXPECT_TRUE (std::regex_match (key.name, dottedName)) << key.name;
    }
}

TEST (SettingKeys, NoNameIsListedTwice)
{
    // insert reports false in second when the name is already in the set, so each repeat fails
    // once under its own name.
    std::set<std::string> seen;
    for (const auto& key : allSettingKeys())
        EXPECT_TRUE (seen.insert (key.name).second) << key.name;
}

class SettingsByKey : public ::testing::Test
{
protected:
    test::TempFolder temp;
    // Members are built in declaration order: the folder exists before the database opens in it,
    // and the database before the settings that use it.
    Database db { temp.file ("library.db") };
    DatabaseSettings settings { db };
};

TEST_F (SettingsByKey, AbsentKeysReadAsTheTableDefaultsAndStoredOnesAsStored)
{
    for (const auto& key : allSettingKeys())
    {
        SCOPED_TRACE (key.name);
        const juce::String fallback (key.defaultValue);
        EXPECT_EQ (settings.get (key), fallback);
        if (key.type != Type::text)
        {
            // Booleans compare as 0 or 1 because getDoubleValue reads the default "1" as 1.0.
            EXPECT_DOUBLE_EQ (typedRead (settings, key), fallback.getDoubleValue());
        }

        const auto stored = otherValue (key);
        settings.set (key, stored);
        EXPECT_EQ (settings.get (key), stored);
        if (key.type != Type::text)
        {
            EXPECT_DOUBLE_EQ (typedRead (settings, key), stored.getDoubleValue());
        }

        // Written under the key's own name, where the text API and a later run find it.
        EXPECT_EQ (settings.get (juce::String (key.name), "<absent>"), stored);
        // A second DatabaseSettings over the same database sees the value, so the set reached the
        // table and not only this object.
        EXPECT_EQ (DatabaseSettings (db).get (key), stored);

        // Removing a key brings back the table default, and contains shows that no row is left
        // under its name.
        settings.remove (key);
        EXPECT_EQ (settings.get (key), fallback);
        EXPECT_FALSE (settings.contains (key.name));
    }
}

TEST_F (SettingsByKey, ReadsTheDefaultsTheProgramStartsWith)
{
    EXPECT_EQ (settings.get (settingKeys::uiTheme), "dark");
    EXPECT_EQ (settings.get (settingKeys::eqPreset), "Flat");
    EXPECT_EQ (settings.get (settingKeys::cdFormat), "flac");
    EXPECT_TRUE (settings.get (settingKeys::windowBounds).isEmpty());
    EXPECT_TRUE (settings.getBool (settingKeys::windowHideOnClose));
    EXPECT_FALSE (settings.getBool (settingKeys::miniAlwaysOnTop));
    EXPECT_TRUE (settings.getBool (settingKeys::playerKeylock));
    EXPECT_FALSE (settings.getBool (settingKeys::lastfmScrobble));
    EXPECT_DOUBLE_EQ (settings.getDouble (settingKeys::playerVolume), 0.8);
    EXPECT_DOUBLE_EQ (settings.getDouble (settingKeys::playerRate), 1.0);
    EXPECT_EQ (settings.getInt (settingKeys::playerRepeat), 0);
}

TEST_F (SettingsByKey, StoredTextReadsTheWayTheTextApiReadsIt)
{
    struct Case
    {
        const SettingKey& key;
        const char* stored;
        double expected;
    };

    // Typed reads of a stored text do not fall back to the default.
    const Case cases[] = {
        { settingKeys::windowHideOnClose, "2", 1.0 },
        { settingKeys::windowHideOnClose, "yes", 0.0 },
        { settingKeys::playerRepeat, "1abc", 1.0 },
        { settingKeys::playerQueueIndex, "  -3", -3.0 },
        { settingKeys::playerVolume, "not a number", 0.0 },
        { settingKeys::playerPosition, "12.5", 12.5 },
    };

    // A stored "2" reads true and "yes" reads false for a boolean; "1abc" reads 1 and "  -3" reads
    // -3, so typed reads take the leading number after any spaces.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key.name) + " = " + c.stored);
        settings.set (c.key, c.stored);
        EXPECT_DOUBLE_EQ (typedRead (settings, c.key), c.expected);
    }
}
} // namespace
} // namespace zelvo
