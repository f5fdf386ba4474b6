/*
 * Keeps every setting in a map loaded once from storage at construction. Reads come from the map,
 * while set() and remove() change the map, write through to storage and then tell each listener
 * the key. Typed getters parse the stored text, and keys from the table fall back to the table's
 * default, parsed the same way. Reads, writes and listener calls assert the message thread.
 */
#include "core/Settings.h"

#include "core/SettingsStorage.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdlib>

namespace zelvo
{
Settings::Settings (SettingsStorage& storageToUse) : storage (storageToUse), values (storage.loadAll())
{
}

juce::String Settings::get (const juce::String& key, const juce::String& defaultValue) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = values.find (key);
    return it != values.end() ? it->second : defaultValue;
}

juce::int64 Settings::getInt (const juce::String& key, juce::int64 defaultValue) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = values.find (key);
    // A stored value that is not a number reads as 0, not as defaultValue; for example, "abc"
    // gives 0 and "12px" gives 12.
    return it != values.end() ? parseInt (it->second) : defaultValue;
}

double Settings::getDouble (const juce::String& key, double defaultValue) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = values.find (key);
    return it != values.end() ? parseDouble (it->second) : defaultValue;
}

bool Settings::getBool (const juce::String& key, bool defaultValue) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = values.find (key);
    // Any nonzero integer reads as true, while text such as "true" parses as 0 and reads as false.
    return it != values.end() ? parseInt (it->second) != 0 : defaultValue;
}

bool Settings::contains (const juce::String& key) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return values.find (key) != values.end();
}

void Settings::set (const juce::String& key, const juce::String& value)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = values.find (key);
    // Setting a key to the value it already holds writes nothing and notifies no one.
    if (it != values.end() && it->second == value)
        return;

    // The map changes before storage and listeners see the change, so a listener that reads the
    // key gets the new value.
    values[key] = value;

    storage.write (key, value);

    notify (key);
}

void Settings::remove (const juce::String& key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto it = values.find (key);
    if (it == values.end())
        return;

    values.erase (it);

    storage.erase (key);

    notify (key);
}

juce::String Settings::get (const SettingKey& key) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    return get (key.name, juce::String::fromUTF8 (key.defaultValue));
}

juce::int64 Settings::getInt (const SettingKey& key) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (key.type == SettingKey::Type::integer);
    // The table holds its default as text, parsed by the same rules as a stored value.
    return getInt (key.name, parseInt (key.defaultValue));
}

double Settings::getDouble (const SettingKey& key) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (key.type == SettingKey::Type::real);
    return getDouble (key.name, parseDouble (key.defaultValue));
}

bool Settings::getBool (const SettingKey& key) const
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (key.type == SettingKey::Type::boolean);
    return getBool (key.name, parseInt (key.defaultValue) != 0);
}

void Settings::set (const SettingKey& key, const juce::String& value)
{
    JUCE_ASSERT_MESSAGE_THREAD
    set (juce::String::fromUTF8 (key.name), value);
}

void Settings::remove (const SettingKey& key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    remove (juce::String::fromUTF8 (key.name));
}

void Settings::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void Settings::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Null the slot rather than erase it, so a notification in progress keeps
    // its place; notify() compacts afterwards.
    std::replace (listeners.begin(), listeners.end(), listener, static_cast<Listener*> (nullptr));
}

void Settings::notify (const juce::String& key)
{
    // Listeners may add or remove listeners (themselves included), or change
    // other settings, while being told; those added now hear from the next
    // change on. Slots are compacted only once the outermost call is done.
    ++notifyDepth;
    const auto count = listeners.size();
    // Taking the count first keeps listeners added during this notification from hearing it; they
    // hear from the next change on.
    for (size_t i = 0; i < count && i < listeners.size(); ++i)
        if (auto* listener = listeners[i])
            listener->settingChanged (key);

    // Only the outermost notify erases the nulled slots, since erasing earlier would shift indices
    // under an outer loop that is still walking them.
    if (--notifyDepth == 0)
        listeners.erase (std::remove (listeners.begin(), listeners.end(), nullptr), listeners.end());
}

juce::int64 Settings::parseInt (const juce::String& text)
{
    // strtoll clamps an out-of-range value to the int64 limits rather than wrapping.
    return (juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10);
}

double Settings::parseDouble (const juce::String& text)
{
    // strtod honours the C locale's decimal point, which the process never changes.
    return std::strtod (text.toRawUTF8(), nullptr);
}
} // namespace zelvo
