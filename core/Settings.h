#pragma once

#include "core/SettingsKeys.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace zelvo
{
class SettingsStorage;

/** Preferences and saved state: text keys to text values, held in memory and
    written through to its storage on every change. Message thread only. */
class Settings
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void settingChanged (const juce::String& key) = 0;
    };

    explicit Settings (SettingsStorage& storage);

    Settings (const Settings&) = delete;
    Settings& operator= (const Settings&) = delete;

    juce::String get (const juce::String& key, const juce::String& defaultValue = {}) const;
    juce::int64 getInt (const juce::String& key, juce::int64 defaultValue) const;
    double getDouble (const juce::String& key, double defaultValue) const;
    bool getBool (const juce::String& key, bool defaultValue) const;
    bool contains (const juce::String& key) const;

    void set (const juce::String& key, const juce::String& value);
    void remove (const juce::String& key);

    /** The same reads and writes by a key of the table, an absent key
        reading as the table's default. */
    juce::String get (const SettingKey& key) const;
    juce::int64 getInt (const SettingKey& key) const;
    double getDouble (const SettingKey& key) const;
    bool getBool (const SettingKey& key) const;
    void set (const SettingKey& key, const juce::String& value);
    void remove (const SettingKey& key);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Decimal integer the way the store reads it: leading whitespace and a
        sign allowed, stops at the first non-digit, no digits give 0. */
    static juce::int64 parseInt (const juce::String& text);
    static double parseDouble (const juce::String& text);

private:
    void notify (const juce::String& key);

    SettingsStorage& storage;
    std::map<juce::String, juce::String> values;
    std::vector<Listener*> listeners;
    int notifyDepth = 0;
};
} // namespace zelvo
