/*
 * Estimates the play time of an MPEG audio stream from the bit rates of its frames. parse decodes
 * one 4-byte frame header into version, layer, bit rate, sample rate and frame length. fromFrames
 * parses the header at the given offset and uses that frame's length to find the next header. It
 * prefers the second frame's bit rate when that frame matches the first in version, layer and
 * sample rate.
 */
#include "metadata/MpegLengthEstimate.h"

namespace zelvo
{
std::optional<MpegLengthEstimate::Frame> MpegLengthEstimate::parse (const juce::uint8* b)
{
    if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0)
        return std::nullopt;

    const int versionBits = (b[1] >> 3) & 0x03;
    const int layerBits = (b[1] >> 1) & 0x03;
    const int rateIndex = b[2] >> 4;
    const int sampleRateIndex = (b[2] >> 2) & 0x03;
    // Version value 1 and layer value 0 are reserved, rate index 0 is free format and 15 is
    // invalid, and sample-rate index 3 is reserved; any of these means no frame.
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleRateIndex == 3)
        return std::nullopt;

    static const int kbps[5][15] = {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG-1 layer I
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },    // MPEG-1 layer II
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },     // MPEG-1 layer III
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },    // MPEG-2/2.5 layer I
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },         // MPEG-2/2.5 layers II and III
    };
    static const int rates[3][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 }, { 11025, 12000, 8000 } };

    Frame frame;
    frame.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    frame.layer = 4 - layerBits;
    const int table = frame.version == 1 ? frame.layer - 1 : (frame.layer == 1 ? 3 : 4);
    frame.bitRate = kbps[table][rateIndex] * 1000;
    frame.sampleRate = rates[frame.version == 1 ? 0 : (frame.version == 2 ? 1 : 2)][sampleRateIndex];

    const int padding = (b[2] >> 1) & 0x01;
    if (frame.layer == 1)
        frame.length = (12 * frame.bitRate / frame.sampleRate + padding) * 4;
    else if (frame.layer == 3 && frame.version != 1)
        frame.length = 72 * frame.bitRate / frame.sampleRate + padding;
    else
        frame.length = 144 * frame.bitRate / frame.sampleRate + padding;
    return frame;
}

std::optional<double> MpegLengthEstimate::fromFrames (const juce::File& file, juce::int64 firstFrameOffset)
{
    juce::FileInputStream in (file);
    const auto size = file.getSize();
    if (! in.openedOk() || firstFrameOffset < 0 || firstFrameOffset + 4 > size || ! in.setPosition (firstFrameOffset))
        return std::nullopt;

    juce::uint8 header[4] = {};
    if (in.read (header, 4) != 4)
        return std::nullopt;
    auto first = parse (header);
    if (! first)
        return std::nullopt;

    auto frame = *first;
    if (in.setPosition (firstFrameOffset + first->length) && in.read (header, 4) == 4)
        if (const auto second = parse (header); second && second->version == first->version
                                                && second->layer == first->layer && second->sampleRate == first->sampleRate)
            frame = *second;

    // Example: 4,000,000 bytes after an offset of 0 at 128000 bps give 4000000 * 8 / 128000 = 250
    // seconds.
    return (double) (size - firstFrameOffset) * 8.0 / frame.bitRate;
}
} // namespace zelvo
