#include "metadata/PictureDecoder.h"

#include "metadata/ImageSize.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace zelvo
{
namespace
{
/** Where a fresh ARGB image keeps its pixels; stays valid while it lives. */
struct Canvas
{
    std::uint8_t* pixels = nullptr;
    int stride = 0;
};

Canvas canvasOf (juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    return { data.data, data.lineStride };
}

/** Both libraries give straight-alpha BGRA rows, which is the byte order of
    the framework's ARGB pixels here; those are premultiplied. */
void premultiply (const Canvas& canvas, int width, int height)
{
    for (int y = 0; y < height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*> (canvas.pixels + (size_t) y * (size_t) canvas.stride);
        for (int x = 0; x < width; ++x)
            pixel[x].premultiply();
    }
}

bool hasSignature (const void* data, size_t size, const char* signature, size_t length)
{
    return size >= length && std::memcmp (data, signature, length) == 0;
}

// libjpeg's error handler must not return: it leaves the decoder by a jump
// back into the one function that holds no object with a destructor between
// the jump's target and the library's frames.
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void leaveOnJpegError (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

void ignoreJpegMessage (j_common_ptr) {}
void ignoreJpegWarning (j_common_ptr, int) {}

// What libjpeg may allocate for one picture (a progressive JPEG keeps all its
// coefficients); past it the decoder stops with an error.
constexpr long largestJpegWorkspace = 512L << 20;

/** Decodes into `image` (made here once the size is known); false when
    libjpeg gave up. Only plain data lives in this frame, so the jump back
    leaves nothing undestroyed. */
bool readJpeg (const void* data, size_t size, juce::Image& image)
{
    jpeg_decompress_struct info {};
    JpegErrors errors {};
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = leaveOnJpegError;
    errors.manager.output_message = ignoreJpegMessage;
    errors.manager.emit_message = ignoreJpegWarning;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    info.mem->max_memory_to_use = largestJpegWorkspace;
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress (&info);

    const ImageSize dims { (int) info.output_width, (int) info.output_height };
    if (! dims.isSmallEnoughToDecode() || info.output_components != 4)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    // Rows the data does not reach (a file cut short) stay mid-grey.
    image = juce::Image (juce::Image::ARGB, dims.width, dims.height, false);
    const auto canvas = canvasOf (image);
    for (int y = 0; y < dims.height; ++y)
        std::memset (canvas.pixels + (size_t) y * (size_t) canvas.stride, 0x80, (size_t) dims.width * 4);

    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = canvas.pixels + (size_t) info.output_scanline * (size_t) canvas.stride;
        if (jpeg_read_scanlines (&info, &row, 1) != 1)
            break;
    }
    jpeg_destroy_decompress (&info);

    for (int y = 0; y < dims.height; ++y)
    {
        auto* p = canvas.pixels + (size_t) y * (size_t) canvas.stride;
        for (int x = 0; x < dims.width; ++x, p += 4)
        {
            if (cmyk)
            {
                // Stored inverted, as the programs that write CMYK JPEGs do.
                const int c = p[0], m = p[1], yellow = p[2], k = p[3];
                p[0] = (std::uint8_t) (yellow * k / 255);
                p[1] = (std::uint8_t) (m * k / 255);
                p[2] = (std::uint8_t) (c * k / 255);
            }
            p[3] = 255;
        }
    }
    return true;
}
} // namespace

juce::Image PictureDecoder::decode (const void* data, size_t size)
{
    const auto claimed = ImageSize::read (data, size);
    if (! claimed.has_value() || ! claimed->isSmallEnoughToDecode())
        return {};

    return hasSignature (data, size, "\x89PNG", 4) ? decodePng (data, size) : decodeJpeg (data, size);
}

juce::Image PictureDecoder::decodePng (const void* data, size_t size)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};

    const ImageSize claimed { (int) png.width, (int) png.height };
    if (! claimed.isSmallEnoughToDecode())
    {
        png_image_free (&png);
        return {};
    }

    png.format = PNG_FORMAT_BGRA;
    juce::Image image (juce::Image::ARGB, claimed.width, claimed.height, false);
    const auto canvas = canvasOf (image);
    if (png_image_finish_read (&png, nullptr, canvas.pixels, canvas.stride, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }

    premultiply (canvas, claimed.width, claimed.height);
    return image;
}

juce::Image PictureDecoder::decodeJpeg (const void* data, size_t size)
{
    juce::Image image;
    return readJpeg (data, size, image) ? image : juce::Image();
}
} // namespace zelvo
