/*
 * Chooses the encoder for a CdFormat and gives each format its file extension, its label and its
 * setting value.
 */
#include "cd/TrackEncoder.h"

#include "cd/FfmpegAacEncoder.h"
#include "cd/FlacEncoder.h"

namespace zelvo
{
std::unique_ptr<TrackEncoder> TrackEncoder::create (CdFormat format, const juce::File& file)
{
    // Every value but aac, flac included, gets the FLAC encoder.
    if (format == CdFormat::aac)
        return FfmpegAacEncoder::create (file);
    return FlacEncoder::create (file);
}

bool TrackEncoder::isAacAvailable() { return FfmpegAacEncoder::isAvailable(); }

// The extension includes its dot, since trackFile appends it straight to the title.
juce::String TrackEncoder::extension (CdFormat format) { return format == CdFormat::aac ? ".m4a" : ".flac"; }

juce::String TrackEncoder::label (CdFormat format)
{
    return format == CdFormat::aac ? "AAC 192 kbps (about 6 MB a song)" : "FLAC (lossless, about 25 MB a song)";
}

juce::String TrackEncoder::settingValue (CdFormat format) { return format == CdFormat::aac ? "aac" : "flac"; }
} // namespace zelvo
