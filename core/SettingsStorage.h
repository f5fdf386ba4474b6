#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace zelvo
{
/** Where the settings store keeps its keys between runs. The store sits
    below the library, so it writes through this and the library supplies
    the table behind it. */
class SettingsStorage
{
public:
    virtual ~SettingsStorage() = default;

    /** Every stored key with its value; empty when nothing could be read. */
    virtual std::map<juce::String, juce::String> loadAll() = 0;
    virtual void write (const juce::String& key, const juce::String& value) = 0;
    virtual void erase (const juce::String& key) = 0;
};
} // namespace zelvo
