#pragma once

#include <cstddef>
#include <optional>

namespace zelvo
{
/** The pixel size a PNG or JPEG says it has, read from its header
    without decoding it: a small file can claim a size whose decoding would
    take gigabytes, so the size is judged before the decoder sees it. */
struct ImageSize
{
    int width = 0;
    int height = 0;

    /** Nothing when the bytes are neither format or the header is cut short. */
    static std::optional<ImageSize> read (const void* data, size_t size);

    /** The most pixels a picture may have to be decoded as a cover: more
        than any scan of a record sleeve, and about 160 MB once decoded. */
    static constexpr long long largestCover = 40LL * 1000 * 1000;

    bool isSmallEnoughToDecode() const noexcept
    {
        return width > 0 && height > 0 && (long long) width * height <= largestCover;
    }
};
} // namespace zelvo
