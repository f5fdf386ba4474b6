#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace zelvo
{
/** Where the load job of the artwork cache looks for one song's cover. */
struct ArtworkFiles
{
    /** `folder`/<id>_<pixels>.jpg: the scaled copy kept between runs. */
    static juce::File diskCache (const juce::File& artworkFolder, juce::int64 songId, int pixels);
    /** `folder`/online/<id>-chosen.jpg: the cover the user picked online. */
    static juce::File chosenOnline (const juce::File& artworkFolder, juce::int64 songId);
    /** `folder`/online/<id>.jpg: the cover found online. */
    static juce::File foundOnline (const juce::File& artworkFolder, juce::int64 songId);
};

/** The image shrunk so that its longer side is `pixels` (each side rounded,
    at least 1), resampled smoothly; an image that already fits is returned
    as it is. */
juce::Image scaleToFit (const juce::Image& image, int pixels);

/** Decodes an image file; a null image when it is missing, not an image, or
    larger than any cover (FilePictures::largestPicture bytes, or
    ImageSize::largestCover pixels). */
juce::Image loadImageFile (const juce::File& file);

/** Decodes image file bytes (PictureDecoder); a null image when they are not
    a PNG or JPEG, or claim more pixels than any cover has. */
juce::Image decodeImage (const juce::MemoryBlock& bytes);

/** The embedded picture of a music file, decoded; null when it has none. */
juce::Image embeddedCover (const juce::File& songFile);

/** The whole load job: the disk cache copy when it is not older than the song
    file, else the first cover source that decodes, scaled to `pixels` and
    written back to the disk cache as JPEG. A null image when no source has
    one, or when `shouldStop` says so between steps. */
juce::Image loadArtwork (const juce::File& artworkFolder, juce::int64 songId, const juce::File& songFile,
                         int pixels, const std::function<bool()>& shouldStop);
} // namespace zelvo
