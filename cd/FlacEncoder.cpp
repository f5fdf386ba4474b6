/*
 * Writes 16-bit stereo to a FLAC file through JUCE's FLAC writer at compression level 5. create
 * opens and truncates the file and gives the writer a ForwardingStream over it. write widens each
 * block into left and right int buffers. finish destroys the writer so it completes the file, then
 * flushes the stream and reports its status.
 */
#include "cd/FlacEncoder.h"

#include "cd/ForwardingStream.h"

namespace zelvo
{
namespace
{
constexpr int compressionLevel = 5;
constexpr size_t streamBuffer = 32768;
} // namespace

std::unique_ptr<FlacEncoder> FlacEncoder::create (const juce::File& file)
{
    std::unique_ptr<FlacEncoder> encoder (new FlacEncoder());
    encoder->stream = std::make_unique<juce::FileOutputStream> (file, streamBuffer);
    if (encoder->stream->failedToOpen())
        return nullptr;
    encoder->stream->setPosition (0);
    // Truncation drops any bytes an existing file had beyond the new data.
    encoder->stream->truncate();

    juce::FlacAudioFormat flac;
    // The writer owns the ForwardingStream and not stream itself, so stream stays here for finish
    // to flush and check.
    auto* forwarding = new ForwardingStream (*encoder->stream);
    encoder->writer.reset (flac.createWriterFor (forwarding, sampleRate, 2, 16, {}, compressionLevel));
    if (encoder->writer == nullptr)
    {
        // On failure the writer did not take the stream, so it is deleted here.
        delete forwarding;
        return nullptr;
    }
    return encoder;
}

FlacEncoder::~FlacEncoder()
{
    // The writer goes first because it writes through stream as it is destroyed.
    writer.reset();
    stream.reset();
}

bool FlacEncoder::write (const int16_t* frames, int frameCount)
{
    if (writer == nullptr || frameCount < 0)
        return false;
    left.resize ((size_t) frameCount);
    right.resize ((size_t) frameCount);
    // The writer takes integers aligned to the top of 32 bits.
    for (int i = 0; i < frameCount; ++i)
    {
        // The shift goes through unsigned so negative samples widen exactly: -1 becomes -65536.
        left[(size_t) i] = (int) ((uint32_t) (int32_t) frames[2 * i] << 16);
        right[(size_t) i] = (int) ((uint32_t) (int32_t) frames[2 * i + 1] << 16);
    }
    // The channel list is null-terminated.
    const int* channels[] = { left.data(), right.data(), nullptr };
    return writer->write (channels, frameCount);
}

bool FlacEncoder::finish()
{
    if (stream == nullptr)
        return false;
    writer.reset(); // writes what is left and the stream header
    stream->flush();
    const bool ok = stream->getStatus().wasOk();
    stream.reset();
    return ok;
}
} // namespace zelvo
