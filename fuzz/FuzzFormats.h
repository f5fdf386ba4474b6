#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zelvo
{
/** The file types a harness can name its input after, chosen by one byte of
    the input so that the fuzzer itself moves between formats: the ten
    extensions the library takes (.ogg holds both Vorbis and Opus). Seed
    files start with the selector of their own format. */
class FuzzFormats
{
public:
    static const juce::StringArray& extensions();

    /** The extension `selector` picks, wrapping around the list. */
    static juce::String pick (uint8_t selector);
};
} // namespace zelvo
