// A picture from a hostile file or server: its size is read from its header
// before anything decodes it. Input: the picture's bytes.
// Whatever they are, a picture the header reader lets through decodes to no
// more pixels than the header claimed, so the bound it sets is the bound
// that holds.

#include "metadata/ImageSize.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto claimed = zelvo::ImageSize::read (data, size);
    if (! claimed.has_value() || ! claimed->isSmallEnoughToDecode())
        return 0;

    const auto image = juce::ImageFileFormat::loadFrom (data, size);
    if (image.isValid())
        check ((long long) image.getWidth() * image.getHeight() <= (long long) claimed->width * claimed->height);
    return 0;
}
