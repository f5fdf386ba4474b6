/*
 * Image and colour helpers for UI tests. A component or a paint function is drawn onto a
 * transparent software image. The results are then compared by per-channel tolerance, by contrast
 * ratio, or by the box of pixels that were drawn.
 */
#include "Rendering.h"

#include <cmath>
#include <cstdlib>

namespace zelvo::test
{
juce::Image render (juce::Component& component)
{
    return render (component.getWidth(), component.getHeight(),
                   [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // A software image lets pixels be read back with getPixelAt, and the true argument clears it
    // to transparent first.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    paint (g);
    return image;
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Each channel, alpha included, may differ by at most the tolerance. With 3, values of 100 and
    // 103 match, but 100 and 104 do not.
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    return close (actual.getAlpha(), expected.getAlpha())
           && close (actual.getRed(), expected.getRed())
           && close (actual.getGreen(), expected.getGreen())
           && close (actual.getBlue(), expected.getBlue());
}

namespace
{
double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const double c = channel / 255.0;
        // Converts an sRGB channel to linear light: values up to 0.04045 are divided by 12.92, and
        // brighter ones follow the 2.4 power curve.
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}
} // namespace

double contrast (juce::Colour foreground, juce::Colour background)
{
    // The foreground is composited over the background first, so a translucent colour is measured
    // by what it actually shows. Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    const auto a = relativeLuminance (background.overlaidWith (foreground));
    const auto b = relativeLuminance (background);
    return (juce::jmax (a, b) + 0.05) / (juce::jmin (a, b) + 0.05);
}

std::string hex (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}

juce::Rectangle<int> inkBounds (const juce::Image& image, float alphaThreshold)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getFloatAlpha() > alphaThreshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                // The first pixel above the threshold starts the box, and each later one widens
                // it. If no pixel qualifies, the default empty rectangle at 0,0 is returned.
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }

    return bounds;
}
} // namespace zelvo::test
