/*
 * Loads a picked cover file whole after a size check and accepts it only when decodeImage yields a
 * valid image, keeping the raw bytes for embedding and a MIME type judged from those bytes.
 */
#include "metadata/CoverImageFile.h"

#include "metadata/ArtworkLoading.h"
#include "metadata/ImageMimeType.h"

namespace zelvo
{
std::optional<CoverImageFile> CoverImageFile::read (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > largestFile)
        return std::nullopt;

    CoverImageFile cover;
    if (! file.loadFileAsData (cover.picture.data))
        return std::nullopt;

    cover.image = decodeImage (cover.picture.data);
    if (! cover.image.isValid())
        return std::nullopt;

    cover.picture.mimeType = mimeTypeOf (cover.picture.data);
    return cover;
}

juce::String CoverImageFile::mimeTypeOf (const juce::MemoryBlock& bytes)
{
    return ImageMimeType::of (bytes);
}
} // namespace zelvo
