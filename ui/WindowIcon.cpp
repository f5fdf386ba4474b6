/*
 * Renders the embedded icon picture once at each size of windowIconSizes into the _NET_WM_ICON
 * layout, and writes it onto a component's top-level X window.
 */
#include "ui/WindowIcon.h"

#include "ui/X11Connection.h"

#include <BinaryData.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zelvo
{
const std::vector<int>& windowIconSizes()
{
    static const std::vector<int> sizes { 16, 24, 32, 48, 64, 128 };
    return sizes;
}

const std::vector<unsigned long>& windowIconData()
{
    // Made once: scaling the large picture takes a moment, and every window
    // gets the same.
    static const std::vector<unsigned long> data = [] {
        std::vector<unsigned long> values;
        const auto icon = juce::ImageCache::getFromMemory (BinaryData::zelvoicon_png, BinaryData::zelvoicon_pngSize);
        // A picture that fails to load leaves the data empty, and applyWindowIcon then does
        // nothing.
        if (! icon.isValid())
            return values;

        for (const int size : windowIconSizes())
        {
            // Starts cleared, so whatever the centred picture leaves uncovered stays transparent.
            // The inner scope ends the drawing before the pixels are read.
            juce::Image scaled (juce::Image::ARGB, size, size, true);
            {
                juce::Graphics g (scaled);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.drawImage (icon, juce::Rectangle<float> ((float) size, (float) size),
                             juce::RectanglePlacement::centred);
            }
            // Per size: width, height, then one ARGB value per pixel; size 16 adds 2 + 256
            // entries.
            values.push_back ((unsigned long) size);
            values.push_back ((unsigned long) size);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    values.push_back ((unsigned long) scaled.getPixelAt (x, y).getARGB());
        }
        return values;
    }();
    return data;
}

void applyWindowIcon (juce::Component& component)
{
    auto* display = x11Display();
    const auto window = (Window) x11WindowOf (component);
    const auto& data = windowIconData();
    if (display == nullptr || window == 0 || data.empty())
        return;

    // Format 32 properties are handed over as longs, whatever their width.
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (data.data()), (int) data.size());
    // Flushed so the property reaches the server without waiting for other traffic on this
    // connection.
    XFlush (display);
}
} // namespace zelvo
