// A picture from a hostile file or server: a cover in a music file's tags, an
// image file in a music folder, a download. Input: the picture's bytes.
// Whatever they are, decoding ends cleanly, and a picture that decodes has
// no more pixels than its header claimed, so the bound judged from the
// header is the bound that holds.

#include "FuzzCheck.h"
#include "metadata/ImageSize.h"
#include "metadata/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto image = zelvo::PictureDecoder::decode (data, size);
    if (! image.isValid())
        return 0;

    const auto claimed = zelvo::ImageSize::read (data, size);
    zelvo::fuzzCheck (claimed.has_value() && claimed->isSmallEnoughToDecode());
    zelvo::fuzzCheck ((long long) image.getWidth() * image.getHeight() <= (long long) claimed->width * claimed->height);
    return 0;
}
