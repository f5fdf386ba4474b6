#include "metadata/AdtsProperties.h"

#include <cmath>

namespace zelvo
{
namespace
{
constexpr int headerSize = 7;

struct FrameHeader
{
    int sampleRateIndex = -1;
    int channelConfiguration = 0;
    int frameLength = 0;
    int headerLength = headerSize; // nine bytes with a CRC
    int samples = 0;
};

const int sampleRates[] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000,
                            22050, 16000, 12000, 11025, 8000, 7350 };

// Reads the fixed and variable header of one ADTS frame; a frame length of 0
// in the result means the bytes are not a frame header.
FrameHeader parseHeader (const unsigned char* p)
{
    FrameHeader header;
    const bool sync = p[0] == 0xff && (p[1] & 0xf0) == 0xf0;
    const bool layerZero = (p[1] & 0x06) == 0;
    const int rateIndex = (p[2] >> 2) & 0x0f;
    const int length = ((p[3] & 0x03) << 11) | (p[4] << 3) | (p[5] >> 5);
    if (! sync || ! layerZero || rateIndex >= (int) std::size (sampleRates) || length < headerSize)
        return header;

    header.sampleRateIndex = rateIndex;
    header.channelConfiguration = ((p[2] & 0x01) << 2) | (p[3] >> 6);
    header.frameLength = length;
    header.headerLength = (p[1] & 0x01) != 0 ? headerSize : headerSize + 2;
    header.samples = 1024 * ((p[6] & 0x03) + 1);
    return header;
}

FrameHeader readHeader (TagLib::File& file, long offset)
{
    file.seek (offset);
    const auto bytes = file.readBlock (headerSize);
    if (bytes.size() < (unsigned int) headerSize)
        return {};
    return parseHeader (reinterpret_cast<const unsigned char*> (bytes.data()));
}

int channelsOf (int configuration)
{
    // 0 means the layout is given inside the stream; 7 is 7.1.
    return configuration == 7 ? 8 : configuration;
}
} // namespace

bool AdtsProperties::isStreamAt (TagLib::File& file, long offset)
{
    const auto first = readHeader (file, offset);
    if (first.frameLength == 0)
        return false;

    const long next = offset + first.frameLength;
    if (next >= file.length())
        return next == file.length();

    const auto second = readHeader (file, next);
    return second.frameLength != 0 && second.sampleRateIndex == first.sampleRateIndex;
}

AdtsProperties::AdtsProperties (TagLib::File& file, long audioStart, ReadStyle style)
    : TagLib::AudioProperties (style)
{
    const long fileLength = file.length();
    const auto first = readHeader (file, audioStart);
    if (first.frameLength == 0)
        return;

    rate = sampleRates[first.sampleRateIndex];
    channelCount = channelsOf (first.channelConfiguration);

    // Headers are read in large blocks; a header that straddles the end of a
    // block is read again at the start of the next.
    constexpr unsigned int blockSize = 64 * 1024;
    long long samples = 0;
    long long audioBytes = 0;
    long offset = audioStart;
    bool cutShort = false;

    for (;;)
    {
        file.seek (offset);
        const auto block = file.readBlock (blockSize);
        // Nothing to read before the end: the stream refused more reads
        // (BoundedFileStream), not the end of the audio.
        cutShort = block.isEmpty() && offset < fileLength;
        const auto* bytes = reinterpret_cast<const unsigned char*> (block.data());
        size_t position = 0;
        bool ended = false;

        while (position + headerSize <= block.size())
        {
            const auto header = parseHeader (bytes + position);
            const bool truncated = offset + (long) position + header.frameLength > fileLength;
            if (header.frameLength == 0 || header.sampleRateIndex != first.sampleRateIndex || truncated)
            {
                ended = true;
                break;
            }
            // A frame of nothing but its header holds no audio, whatever it
            // claims: a file of them is no song at all.
            if (header.frameLength > header.headerLength)
                samples += header.samples;
            audioBytes += header.frameLength;
            position += (size_t) header.frameLength;
        }

        // Nothing consumed means the end of the file (or of the stream) was reached.
        if (ended || position == 0)
            break;
        offset += (long) position;
    }

    if (samples == 0)
        return;

    // A walk that was not allowed to finish takes the rest of the file to
    // hold frames like those it saw.
    if (cutShort)
    {
        const auto scale = (double) (fileLength - audioStart) / (double) audioBytes;
        samples = (long long) ((double) samples * scale);
        audioBytes = fileLength - audioStart;
    }

    milliseconds = samples * 1000 / rate;
    const double seconds = (double) samples / rate;
    kbitPerSecond = (int) std::lround ((double) audioBytes * 8.0 / seconds / 1000.0);
}
} // namespace zelvo
