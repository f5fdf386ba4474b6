#include "library/SettingsTable.h"

#include "library/Database.h"
#include "library/Statement.h"

namespace zelvo
{
SettingsTable::SettingsTable (Database& database) : db (database) {}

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
    Statement write (db, "INSERT INTO settings (key, value) VALUES (?, ?) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    write.bind (1, key).bind (2, value).run();
}

void SettingsTable::erase (const juce::String& key)
{
    Statement erase (db, "DELETE FROM settings WHERE key = ?");
    erase.bind (1, key).run();
}
} // namespace zelvo
