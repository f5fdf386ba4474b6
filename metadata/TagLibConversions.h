#pragma once

#include <juce_core/juce_core.h>

#include <tbytevector.h>
#include <tpropertymap.h>
#include <tstring.h>

namespace zelvo
{
// TagLib speaks UTF-8 with us in both directions.
juce::String fromTagLib (const TagLib::String& text);
TagLib::String toTagLib (const juce::String& text);

juce::MemoryBlock fromTagLib (const TagLib::ByteVector& bytes);
TagLib::ByteVector toTagLib (const juce::MemoryBlock& bytes);

/** The first value of a property; empty when the file has none. */
juce::String firstValue (const TagLib::PropertyMap& properties, const char* key);
} // namespace zelvo
