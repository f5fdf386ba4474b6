/*
 * Converts text and bytes between JUCE and TagLib types, with text always passed as UTF-8.
 */
#include "metadata/TagLibConversions.h"

namespace zelvo
{
juce::String fromTagLib (const TagLib::String& text)
{
    // to8Bit (true) gives UTF-8 bytes, which are decoded with their length given.
    const auto utf8 = text.to8Bit (true);
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

TagLib::String toTagLib (const juce::String& text)
{
    return TagLib::String (text.toRawUTF8(), TagLib::String::UTF8);
}

juce::MemoryBlock fromTagLib (const TagLib::ByteVector& bytes)
{
    return juce::MemoryBlock (bytes.data(), bytes.size());
}

TagLib::ByteVector toTagLib (const juce::MemoryBlock& bytes)
{
    return TagLib::ByteVector (static_cast<const char*> (bytes.getData()), (unsigned int) bytes.getSize());
}

juce::String firstValue (const TagLib::PropertyMap& properties, const char* key)
{
    const auto found = properties.find (key);
    // A missing key and a key with an empty value list both give an empty string.
    if (found == properties.end() || found->second.isEmpty())
        return {};
    return fromTagLib (found->second.front());
}
} // namespace zelvo
