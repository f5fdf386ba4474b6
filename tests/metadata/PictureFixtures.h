#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace zelvo::test
{
using Bytes = std::vector<std::uint8_t>;

/** A picture of that size encoded by the framework, one colour (with that
    alpha for PNG). */
Bytes png (int width, int height, juce::Colour colour = juce::Colours::teal);
Bytes jpeg (int width, int height, juce::Colour colour = juce::Colours::teal);

/** A one-pixel GIF. */
Bytes gif();

/** The first `length` bytes. */
Bytes cut (Bytes bytes, size_t length);

/** A small PNG whose header claims another size, its checksum made good so
    that a decoder would believe it. */
Bytes pngClaiming (std::uint32_t width, std::uint32_t height);

/** A small JPEG whose frame header claims another size. */
Bytes jpegClaiming (int width, int height);

juce::MemoryBlock block (const Bytes& bytes);
} // namespace zelvo::test
