#pragma once

#include "core/SettingsStorage.h"

namespace zelvo
{
class Database;

/** The settings table: one row per key, written through on every change. */
class SettingsTable : public SettingsStorage
{
public:
    explicit SettingsTable (Database& database);

    std::map<juce::String, juce::String> loadAll() override;
    void write (const juce::String& key, const juce::String& value) override;
    void erase (const juce::String& key) override;

private:
    Database& db;
};
} // namespace zelvo
