/*
 * Checks the first four bytes of the PNG signature when at least eight are present; anything else,
 * empty bytes included, is called JPEG.
 */
#include "metadata/ImageMimeType.h"

namespace zelvo
{
juce::String ImageMimeType::of (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const bool png = bytes.getSize() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    return png ? "image/png" : "image/jpeg";
}
} // namespace zelvo
