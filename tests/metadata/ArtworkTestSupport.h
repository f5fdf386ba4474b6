#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvo::test
{
/** A one-colour image of that size written to `file` as PNG or JPEG (by the
    file's extension); the parent folder is created. Returns the file. */
juce::File writeImage (const juce::File& file, int width, int height, juce::Colour colour);

/** The same image's encoded bytes, as PNG. */
juce::MemoryBlock encodedImage (int width, int height, juce::Colour colour);

/** Whether the image's centre pixel is near `colour` (JPEG copies drift a little). */
bool centreIs (const juce::Image& image, juce::Colour colour);

/** Sets a file's modification time to `time`. */
void setModified (const juce::File& file, juce::Time time);
} // namespace zelvo::test
