/*
 * Loads one song's cover for the cache's load jobs. loadArtwork first tries the scaled JPEG kept
 * from an earlier run; failing that, findCover walks the sources in a fixed order, scaleToFit
 * shrinks the winner and writeJpeg keeps it for next time. loadImageFile checks a file's size
 * before it reads and decodes it. The only state is the warning flag of reportWriteFailure, shared
 * by every thread.
 */
#include "metadata/ArtworkLoading.h"

#include "core/Log.h"
#include "metadata/ArtworkCache.h"
#include "metadata/FilePictures.h"
#include "metadata/FileTimes.h"
#include "metadata/PictureDecoder.h"
#include "metadata/Tags.h"

#include <atomic>

namespace zelvo
{
namespace
{
constexpr float jpegQuality = 0.88f;
constexpr size_t writeBufferSize = 16384;

// A full or read-only disk fails every cover alike: the first failure of a
// run is a warning, the rest are noted at debug level.
void reportWriteFailure (const juce::String& why)
{
    // Kept for the whole process, so only the first failure is a warning; exchange keeps that true
    // when two jobs fail at once.
    static std::atomic<bool> warned { false };
    Log::write (warned.exchange (true) ? LogLevel::debug : LogLevel::warning,
                "artwork", "Couldn't keep a cover in the artwork cache: " + why);
}

// Written beside the target and renamed over it, so a reader never finds a
// half-written copy that is newer than the song and would be trusted. Says
// why it failed, or nothing.
juce::String writeJpeg (const juce::Image& image, const juce::File& target)
{
    // If the function returns before the rename, this object removes the temporary file and the
    // old copy stays as it was.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the rename, so the file that is renamed holds
        // every byte written.
        juce::FileOutputStream out (temporary.getFile(), writeBufferSize);
        if (out.failedToOpen())
            return out.getStatus().getErrorMessage();

        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (jpegQuality);
        if (! jpeg.writeImageToStream (image, out))
            return "the JPEG encoder failed";
        out.flush();
        if (out.getStatus().failed())
            return out.getStatus().getErrorMessage();
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return "the new copy could not take the old one's place";
    return {};
}

juce::Image findCover (const juce::File& artworkFolder, juce::int64 songId, const juce::File& songFile,
                       const std::function<bool()>& shouldStop)
{
    // Tried in this order, and the first image that decodes wins: a cover chosen online outranks
    // the embedded picture, and the cover found online comes last.
    const std::function<juce::Image()> sources[] = {
        [&] { return loadImageFile (ArtworkFiles::chosenOnline (artworkFolder, songId)); },
        [&] { return embeddedCover (songFile); },
        [&] { return loadImageFile (ArtworkCache::findFolderImage (songFile.getParentDirectory())); },
        [&] { return loadImageFile (ArtworkFiles::foundOnline (artworkFolder, songId)); },
    };

    for (const auto& source : sources)
    {
        // Checked before each source, so a stopped job reads no further files; a source that is
        // already reading runs to its end.
        if (shouldStop())
            return {};
        if (auto image = source(); image.isValid())
            return image;
    }
    return {};
}
} // namespace

juce::File ArtworkFiles::diskCache (const juce::File& artworkFolder, juce::int64 songId, int pixels)
{
    // Song 42 at the small size gives 42_160.jpg, and the pixel count in the name keeps the two
    // sizes apart.
    return artworkFolder.getChildFile (juce::String (songId) + "_" + juce::String (pixels) + ".jpg");
}

juce::File ArtworkFiles::chosenOnline (const juce::File& artworkFolder, juce::int64 songId)
{
    return artworkFolder.getChildFile ("online").getChildFile (juce::String (songId) + "-chosen.jpg");
}

juce::File ArtworkFiles::foundOnline (const juce::File& artworkFolder, juce::int64 songId)
{
    return artworkFolder.getChildFile ("online").getChildFile (juce::String (songId) + ".jpg");
}

juce::Image scaleToFit (const juce::Image& image, int pixels)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (! image.isValid() || (width <= pixels && height <= pixels))
        return image;

    const double factor = pixels / (double) juce::jmax (width, height);
    const int targetWidth = juce::jmax (1, juce::roundToInt (width * factor));
    const int targetHeight = juce::jmax (1, juce::roundToInt (height * factor));

    // One bilinear pass over a large reduction would skip most source pixels
    // and alias; halving first averages every pixel into the result.
    auto scaled = image;
    // For 3000x2000 to 640 the target is 640x427. Halving gives 1500x1000, then 750x500, where it
    // stops because 750 < 1280. The last pass takes 750x500 to 640x427.
    while (scaled.getWidth() >= targetWidth * 2 && scaled.getHeight() >= targetHeight * 2)
        scaled = scaled.rescaled (scaled.getWidth() / 2, scaled.getHeight() / 2, juce::Graphics::highResamplingQuality);

    return scaled.rescaled (targetWidth, targetHeight, juce::Graphics::highResamplingQuality);
}

juce::Image loadImageFile (const juce::File& file)
{
    // An image file larger than any cover is not read whole to find out.
    if (! file.existsAsFile() || file.getSize() > (juce::int64) FilePictures::largestPicture)
        return {};

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return {};
    return decodeImage (bytes);
}

juce::Image decodeImage (const juce::MemoryBlock& bytes)
{
    return PictureDecoder::decode (bytes.getData(), bytes.getSize());
}

juce::Image embeddedCover (const juce::File& songFile)
{
    const auto picture = readEmbeddedPicture (songFile);
    if (! picture)
        return {};

    // A picture that is present but does not decode gives a null image, just like no picture, so
    // findCover moves on to the folder image.
    auto image = decodeImage (picture->data);
    if (! image.isValid())
        Log::debug ("artwork", "The embedded picture doesn't decode (" + picture->mimeType + ") in "
                                   + songFile.getFullPathName());
    return image;
}

juce::Image loadArtwork (const juce::File& artworkFolder, juce::int64 songId, const juce::File& songFile,
                         int pixels, const std::function<bool()>& shouldStop)
{
    const auto cacheFile = ArtworkFiles::diskCache (artworkFolder, songId, pixels);
    // A copy as new as the song or newer is used; one that fails to decode falls through and is
    // rebuilt and overwritten below.
    if (cacheFile.existsAsFile() && modificationTimeMs (cacheFile) >= modificationTimeMs (songFile))
        if (auto cached = loadImageFile (cacheFile); cached.isValid())
            return cached;

    auto cover = findCover (artworkFolder, songId, songFile, shouldStop);
    // A job told to stop after finding its cover neither returns it nor writes it.
    if (! cover.isValid() || shouldStop())
        return {};

    cover = scaleToFit (cover, pixels);
    // A failed write is only logged; the scaled cover is still returned for this run.
    if (const auto problem = writeJpeg (cover, cacheFile); problem.isNotEmpty())
        reportWriteFailure (problem);
    return cover;
}
} // namespace zelvo
