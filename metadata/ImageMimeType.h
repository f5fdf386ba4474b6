#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The MIME type of cover image bytes, judged by their signature: PNG, or
    JPEG for anything else (the two kinds covers come in). */
class ImageMimeType
{
public:
    static juce::String of (const juce::MemoryBlock& bytes);
};
} // namespace zelvo
