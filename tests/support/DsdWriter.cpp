/*
 * Produces DSD64 test files. modulate turns each channel's signal into packed one-bit bytes, and
 * writeDsf or writeDff lays those bytes out in DSF or DSDIFF chunks, appending the caller's ID3v2
 * block when one is given. id3v2Tag builds such a block from text fields and an optional cover,
 * and dsdTone is a ready-made signal. Each writer builds the whole file in memory and writes it
 * with a single replaceWithData call.
 */
#include "support/DsdWriter.h"

#include <cmath>
#include <vector>

namespace zelvo::test
{
namespace
{
// One channel's bits, packed eight to a byte, the first sample in the least
// (DSF) or the most (DSDIFF) significant bit.
std::vector<juce::uint8> modulate (const DsdContent& content, int channel, bool leastSignificantFirst)
{
    // One bit per sample, rounded up to whole bytes: the default rate / 4 = 705600 samples gives
    // 88200 bytes, and unused trailing bits stay 0.
    std::vector<juce::uint8> bytes ((size_t) ((content.samplesPerChannel + 7) / 8), 0);
    // Two integrators and the last output bit; starting `out` at +1 means the first step subtracts
    // full scale from the input.
    double first = 0.0, second = 0.0, out = 1.0;
    for (juce::int64 n = 0; n < content.samplesPerChannel; ++n)
    {
        const double x = content.signal (channel, (double) n / DsdContent::rate);
        // Each integrator adds the difference between its input and the output bit and is clamped,
        // so a loud input cannot wind it up without bound.
        first = juce::jlimit (-4.0, 4.0, first + x - out);
        second = juce::jlimit (-8.0, 8.0, second + first - out);
        // The sign of the second integrator picks the bit: +1 sets it, -1 leaves the byte's bit at
        // 0.
        out = second >= 0.0 ? 1.0 : -1.0;
        if (out > 0.0)
            bytes[(size_t) (n / 8)] |= (juce::uint8) (leastSignificantFirst ? 1 << (n % 8) : 0x80 >> (n % 8));
    }
    return bytes;
}

void littleEndian (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

void bigEndian (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = bytes; --i >= 0;)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

void dffChunk (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& data)
{
    out.write (id, 4);
    bigEndian (out, data.getSize(), 8);
    out << data;
    // An odd-length chunk gets a zero pad byte that its size field does not count.
    if (data.getSize() % 2 != 0)
        out.writeByte (0);
}

void id3Frame (juce::MemoryOutputStream& out, const char* id, const juce::MemoryBlock& body)
{
    out.write (id, 4);
    bigEndian (out, body.getSize(), 4);
    // Two zero flag bytes; unlike the tag header's size, a v2.3 frame size is a plain 32-bit
    // big-endian integer.
    bigEndian (out, 0, 2);
    out << body;
}

void textFrame (juce::MemoryOutputStream& out, const char* id, const juce::String& text)
{
    if (text.isEmpty())
        return;
    juce::MemoryOutputStream body;
    body.writeByte (0); // ISO-8859-1
    body.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    id3Frame (out, id, body.getMemoryBlock());
}
} // namespace

bool writeDsf (const juce::File& file, const DsdContent& content)
{
    constexpr int blockSize = 4096;
    std::vector<std::vector<juce::uint8>> channels;
    for (int c = 0; c < content.channels; ++c)
        channels.push_back (modulate (content, c, true));
    // Every channel has the same byte count, so the first one sets the block count (at least one
    // channel is needed): 88200 bytes make 22 blocks of 4096.
    const auto blocks = (channels.front().size() + blockSize - 1) / blockSize;

    // The last block of each channel is padded with zeros, as the layout asks.
    juce::MemoryOutputStream data;
    // Blocks alternate by channel: block 0 of every channel, then block 1, and so on; stereo with
    // 22 blocks gives 2 × 22 × 4096 = 180224 bytes.
    for (size_t b = 0; b < blocks; ++b)
        for (const auto& bytes : channels)
            for (size_t i = b * blockSize; i < (b + 1) * blockSize; ++i)
                data.writeByte (i < bytes.size() ? (char) bytes[i] : 0);

    // The data chunk's size counts its own 12-byte header (id and 8-byte size) plus the samples:
    // 180236 in the stereo example.
    const juce::uint64 dataChunk = 12 + data.getDataSize();
    // The DSD chunk takes 28 bytes and fmt 52, so a tag starts right after the data chunk; 0 in
    // this field means there is no tag.
    const juce::uint64 tagAt = content.id3v2.isEmpty() ? 0 : 28 + 52 + dataChunk;
    juce::MemoryOutputStream out;
    out.write ("DSD ", 4);
    littleEndian (out, 28, 8);
    // The total file size: both headers, the data chunk and the tag bytes, if any.
    littleEndian (out, 28 + 52 + dataChunk + content.id3v2.getSize(), 8);
    littleEndian (out, tagAt, 8);
    out.write ("fmt ", 4);
    littleEndian (out, 52, 8);
    littleEndian (out, 1, 4);                        // format version
    littleEndian (out, 0, 4);                        // DSD raw
    littleEndian (out, content.channels == 1 ? 1 : 2, 4); // channel type: mono or stereo
    littleEndian (out, (juce::uint64) content.channels, 4);
    littleEndian (out, DsdContent::rate, 4);
    littleEndian (out, 1, 4);                        // bits per sample: least significant first
    littleEndian (out, (juce::uint64) content.samplesPerChannel, 8);
    littleEndian (out, blockSize, 4);
    littleEndian (out, 0, 4);
    out.write ("data", 4);
    littleEndian (out, dataChunk, 8);
    // The tag block is appended exactly as given.
    out << data.getMemoryBlock() << content.id3v2;
    return file.replaceWithData (out.getData(), out.getDataSize());
}

bool writeDff (const juce::File& file, const DsdContent& content)
{
    std::vector<std::vector<juce::uint8>> channels;
    for (int c = 0; c < content.channels; ++c)
        channels.push_back (modulate (content, c, false));

    juce::MemoryOutputStream audio;
    // Bytes are interleaved one per channel in turn, so each byte holds 8 consecutive samples of a
    // single channel.
    for (size_t i = 0; i < channels.front().size(); ++i)
        for (const auto& bytes : channels)
            audio.writeByte ((char) bytes[i]);

    juce::MemoryOutputStream rate, layout, compression, properties, version, body;
    bigEndian (rate, DsdContent::rate, 4);
    bigEndian (layout, (juce::uint64) content.channels, 2);
    for (int c = 0; c < content.channels; ++c)
        layout.write (c == 0 ? "SLFT" : c == 1 ? "SRGT" : "C   ", 4);
    compression.write ("DSD ", 4);
    // The name's length as a count byte, then its 14 characters; 1 + 14 = 15 is odd, hence the pad
    // byte that follows.
    compression.writeByte (14);
    compression.write ("not compressed", 14);
    compression.writeByte (0); // the name's padding to an even length
    properties.write ("SND ", 4);
    dffChunk (properties, "FS  ", rate.getMemoryBlock());
    dffChunk (properties, "CHNL", layout.getMemoryBlock());
    dffChunk (properties, "CMPR", compression.getMemoryBlock());
    bigEndian (version, 0x01050000, 4);

    body.write ("DSD ", 4);
    dffChunk (body, "FVER", version.getMemoryBlock());
    dffChunk (body, "PROP", properties.getMemoryBlock());
    dffChunk (body, "DSD ", audio.getMemoryBlock());
    if (! content.id3v2.isEmpty())
        dffChunk (body, "ID3 ", content.id3v2);

    juce::MemoryOutputStream out;
    out.write ("FRM8", 4);
    // The form's size covers everything after its own 12-byte header, including the pad bytes
    // dffChunk added.
    bigEndian (out, body.getDataSize(), 8);
    out << body.getMemoryBlock();
    return file.replaceWithData (out.getData(), out.getDataSize());
}

juce::MemoryBlock id3v2Tag (const juce::String& title, const juce::String& artist, const juce::String& album,
                            const juce::String& year, const juce::String& track, const juce::String& genre,
                            const juce::MemoryBlock& picture, const juce::String& pictureMimeType)
{
    juce::MemoryOutputStream frames;
    textFrame (frames, "TIT2", title);
    textFrame (frames, "TPE1", artist);
    textFrame (frames, "TALB", album);
    textFrame (frames, "TYER", year);
    textFrame (frames, "TRCK", track);
    textFrame (frames, "TCON", genre);
    if (! picture.isEmpty())
    {
        juce::MemoryOutputStream body;
        body.writeByte (0);
        // The +1 keeps the string's terminating zero, which ends the MIME type field; the 0 before
        // it is the text encoding.
        body.write (pictureMimeType.toRawUTF8(), pictureMimeType.getNumBytesAsUTF8() + 1);
        body.writeByte (3); // front cover
        body.writeByte (0); // no description
        body << picture;
        id3Frame (frames, "APIC", body.getMemoryBlock());
    }

    const auto size = frames.getDataSize();
    juce::MemoryOutputStream tag;
    tag.write ("ID3", 3);
    // Version 3, revision 0, no flags.
    tag.writeByte (3);
    tag.writeByte (0);
    tag.writeByte (0);
    // The tag size is syncsafe, seven bits per byte with the top bit clear, and excludes the
    // 10-byte header: 300 bytes become 0, 0, 2, 44.
    for (const int shift : { 21, 14, 7, 0 })
        tag.writeByte ((char) ((size >> shift) & 0x7f));
    tag << frames.getMemoryBlock();
    return tag.getMemoryBlock();
}

double dsdTone (int, double seconds)
{
    // The channel argument is ignored, so every channel carries the same tone.
    return 0.5 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * seconds);
}
} // namespace zelvo::test
