#pragma once

#include "core/SettingsStorage.h"

#include <optional>

namespace zelvo
{
class Database;

/** The settings table: one row per key, written through on every change.
    A change that could not be stored for a reason that passes (a full disk,
    a file that cannot be written for now) is kept until storeKept(). */
class SettingsTable : public SettingsStorage
{
public:
    explicit SettingsTable (Database& database);
    /** Gives the kept changes a last chance. */
    ~SettingsTable() override;

    std::map<juce::String, juce::String> loadAll() override;
    void write (const juce::String& key, const juce::String& value) override;
    void erase (const juce::String& key) override;

    /** Tries the kept changes again; true when none is left. */
    bool storeKept();

private:
    /** Runs the change (a value, or nothing to erase); keeps it when it failed in a way that passes. */
    void store (const juce::String& key, const std::optional<juce::String>& value);
    bool run (const juce::String& key, const std::optional<juce::String>& value);

    Database& db;
    std::map<juce::String, std::optional<juce::String>> kept;
};
} // namespace zelvo
