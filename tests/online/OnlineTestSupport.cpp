#include "online/OnlineTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace zelvo::test
{
std::string pngBytes (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

double msSince (double start)
{
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace zelvo::test
