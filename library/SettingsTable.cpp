/*
 * Writes each settings change straight to the settings table. A change that fails for a reason the
 * database says may pass is held, keyed by setting, so storeKept or the destructor can try it
 * again. Only the newest change of a key is held: a value or an erase replaces whatever was held
 * for it.
 */
#include "library/SettingsTable.h"

#include "core/Log.h"
#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
SettingsTable::SettingsTable (Database& database) : db (database) {}

SettingsTable::~SettingsTable()
{
    // The destructor tries the held changes once more and only logs how many still could not be
    // stored.
    if (! kept.empty() && ! storeKept())
        Log::error ("settings", juce::String ((int) kept.size()) + " settings changes could not be stored before quitting");
}

std::map<juce::String, juce::String> SettingsTable::loadAll()
{
    std::map<juce::String, juce::String> values;
    Statement rows (db, "SELECT key, value FROM settings");
    while (rows.step())
        values[rows.columnText (0)] = rows.columnText (1);
    return values;
}

void SettingsTable::write (const juce::String& key, const juce::String& value)
{
    store (key, value);
}

void SettingsTable::erase (const juce::String& key)
{
    store (key, std::nullopt);
}

void SettingsTable::store (const juce::String& key, const std::optional<juce::String>& value)
{
    // A newer change of the key replaces the kept one, stored or not.
    kept.erase (key);
    // The last failure is cleared first so that lastFailureMayPass judges only this statement, not
    // one that ran earlier on the shared connection.
    db.forgetLastFailure();
    if (! run (key, value) && db.lastFailureMayPass())
        kept[key] = value;
}

bool SettingsTable::run (const juce::String& key, const std::optional<juce::String>& value)
{
    if (! value)
        return Statement (db, "DELETE FROM settings WHERE key = ?").bind (1, key).run();

    return Statement (db, "INSERT INTO settings (key, value) VALUES (?, ?) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bind (1, key)
        .bind (2, *value)
        .run();
}

bool SettingsTable::storeKept()
{
    for (auto it = kept.begin(); it != kept.end();)
        it = run (it->first, it->second) ? kept.erase (it) : std::next (it);
    return kept.empty();
}
} // namespace zelvo
