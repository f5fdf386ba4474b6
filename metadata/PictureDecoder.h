#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace zelvo
{
/** Decodes a cover picture from outside (a file's tags, a folder's image file,
    a download): PNG with the system's libpng and JPEG with the system's
    libjpeg, each with its errors handled the way the library requires. The
    framework's PNG and JPEG loaders, built against the system libraries here,
    do not handle those libraries' errors as they require and crash on damaged
    files; its GIF reader trusts the file's code size and writes past its
    tables. Covers are PNG or JPEG; anything else is not decoded.

    A picture whose header claims more pixels than any cover has is refused
    before anything is decoded (ImageSize). Any thread. */
class PictureDecoder
{
public:
    /** The picture, or a null image when the bytes are not a whole PNG or
        JPEG, or the picture is too large. A JPEG cut short decodes to what
        its data holds, the rest grey, as browsers show it. */
    static juce::Image decode (const void* data, size_t size);

private:
    static juce::Image decodePng (const void* data, size_t size);
    static juce::Image decodeJpeg (const void* data, size_t size);
};
} // namespace zelvo
