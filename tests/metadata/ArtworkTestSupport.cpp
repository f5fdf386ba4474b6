/*
 * Helpers for the artwork tests: they write one-colour images to disk as PNG or JPEG, encode the
 * same image in memory as PNG, check a decoded image's centre colour with a tolerance, and set
 * file modification times. Every helper builds its pixels through filledImage, so a file written
 * here and bytes encoded here hold the same picture.
 */
#include "ArtworkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelvo::test
{
namespace
{
// The image has no alpha channel, and every pixel is set to `colour`, so any pixel read back
// stands for the whole picture.
juce::Image filledImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}
} // namespace

juce::File writeImage (const juce::File& file, int width, int height, juce::Colour colour)
{
    file.getParentDirectory().createDirectory();
    // The old file is deleted first because FileOutputStream appends to an existing file rather
    // than replacing it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    // Any extension other than ".png" gets JPEG, so ".jpg", ".jpeg" and even ".bmp" are all
    // written as JPEG.
    juce::ImageFileFormat& format = file.hasFileExtension (".png") ? (juce::ImageFileFormat&) png : jpeg;
    EXPECT_TRUE (format.writeImageToStream (filledImage (width, height, colour), out)) << file.getFullPathName();
    return file;
}

juce::MemoryBlock encodedImage (int width, int height, juce::Colour colour)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (filledImage (width, height, colour), out);
    return out.getMemoryBlock();
}

bool centreIs (const juce::Image& image, juce::Colour colour)
{
    if (! image.isValid())
        return false;
    const auto pixel = image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    // Each channel may differ by up to 23. For example, a red of 255 read back as 240 passes, but
    // 230 fails.
    return std::abs (pixel.getRed() - colour.getRed()) < 24 && std::abs (pixel.getGreen() - colour.getGreen()) < 24
           && std::abs (pixel.getBlue() - colour.getBlue()) < 24;
}

void setModified (const juce::File& file, juce::Time time)
{
    ASSERT_TRUE (file.setLastModificationTime (time)) << file.getFullPathName();
}
} // namespace zelvo::test
