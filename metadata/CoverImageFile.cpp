#include "metadata/CoverImageFile.h"

#include "metadata/ArtworkLoading.h"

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
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    const bool png = bytes.getSize() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    return png ? "image/png" : "image/jpeg";
}
} // namespace zelvo
