#include "decode/AudioReaderFactory.h"

#include "core/Log.h"
#include "decode/FfmpegReader.h"
#include "decode/GuardedFileStream.h"
#include "decode/Mp3Reader.h"
#include "decode/FlacReader.h"
#include "metadata/AudioHeaderLimits.h"
#include "metadata/FlacStreamEnd.h"
#include "metadata/OggCodec.h"
#include "metadata/TakHeader.h"

#include <algorithm>

namespace zelvo
{
namespace
{
template <typename Reader, typename... Options>
std::unique_ptr<juce::AudioFormatReader> openIfValid (const juce::File& file, Options... options)
{
    auto reader = std::make_unique<Reader> (file, options...);
    if (! reader->isValid())
        return nullptr;
    return reader;
}

// The bit rate below which a reader's format cannot go; see AudioHeaderLimits.
double lowestBitRate (const juce::AudioFormatReader& reader)
{
    const auto format = reader.getFormatName();
    if (format == "WAV file" || format == "AIFF file")
        return reader.sampleRate * reader.numChannels * reader.bitsPerSample;
    if (format == "MP3")
        return AudioHeaderLimits::mp3LowestBitRate;
    return AudioHeaderLimits::compressedLowestBitRate;
}

// Refuses a reader whose header claims a format no music file has, and cuts
// a claimed length down to what the file can hold, so that nobody reads,
// loops or plays silence on the strength of a damaged header.
std::unique_ptr<juce::AudioFormatReader> withinLimits (std::unique_ptr<juce::AudioFormatReader> reader,
                                                       const juce::File& file)
{
    if (reader == nullptr)
        return nullptr;

    if (! AudioHeaderLimits::isPlausible ((int) reader->numChannels, reader->sampleRate))
    {
        Log::debug ("decoder", "Refused a header claiming " + juce::String (reader->numChannels) + " channels at "
                                   + juce::String (reader->sampleRate) + " Hz: " + file.getFullPathName());
        return nullptr;
    }

    auto most = AudioHeaderLimits::maxFrames (file.getSize(), reader->sampleRate, lowestBitRate (*reader));
    if (reader->getFormatName() == "FLAC file")
        if (const auto end = FlacStreamEnd::totalFrames (file))
            most = std::min (most, *end);
    // FFmpeg believes a TAK stream info's count whatever the file holds.
    if (audioFileExtension (file.getFullPathName()) == ".tak")
        if (const auto tak = TakHeader::read (file); tak.has_value() && tak->samples > 0)
            most = std::min (most, tak->samples);

    if (reader->lengthInSamples > most)
    {
        Log::debug ("decoder", "The header claims " + juce::String (reader->lengthInSamples) + " frames, the file holds at most "
                                   + juce::String (most) + ": " + file.getFullPathName());
        // Every reader zero-fills what lies past lengthInSamples and reads
        // nothing there, so lowering it is all it takes to stop at the end.
        reader->lengthInSamples = most;
    }
    return reader;
}
} // namespace

juce::String audioFileExtension (const juce::String& path)
{
    const int separator = path.lastIndexOfChar (juce::File::getSeparatorChar());
    const int dot = path.lastIndexOfChar ('.');
    if (dot < 0 || dot < separator)
        return {};
    return path.substring (dot).toLowerCase();
}

namespace
{
// What AudioFormatManager::createReaderFor (File) does, but every reader
// reads through a guarded stream: only PCM formats read long runs of zeros,
// which in them are silence.
std::unique_ptr<juce::AudioFormatReader> openWith (juce::AudioFormat& format, const juce::File& file)
{
    const bool pcm = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr
                  || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;
    auto stream = std::make_unique<GuardedFileStream> (file, ! pcm);
    if (! stream->openedOk())
        return nullptr;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}

std::unique_ptr<juce::AudioFormatReader> openWithFormatManager (juce::AudioFormatManager& formatManager,
                                                                const juce::File& file)
{
    for (auto* format : formatManager)
        if (format->canHandleFile (file))
            if (auto reader = openWith (*format, file))
                return reader;
    return nullptr;
}

// An Ogg file is opened for what its first page holds, whatever its
// extension says: FFmpeg's seeking in Ogg FLAC misses by hundreds of frames,
// while libFLAC's lands on the frame.
std::unique_ptr<juce::AudioFormatReader> openOgg (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    const auto codec = OggCodec::of (file);
    if (codec == OggCodec::Kind::flac)
        return withinLimits (openIfValid<FlacReader> (file, FlacReader::Container::ogg), file);
    if (codec == OggCodec::Kind::vorbis)
        for (auto* format : formatManager)
            if (dynamic_cast<juce::OggVorbisAudioFormat*> (format) != nullptr)
                if (auto reader = withinLimits (openWith (*format, file), file))
                    return reader;
    return withinLimits (openIfValid<FfmpegReader> (file), file);
}

std::unique_ptr<juce::AudioFormatReader> openByExtension (juce::AudioFormatManager& formatManager,
                                                          const juce::File& file)
{
    const auto extension = audioFileExtension (file.getFullPathName());

    if (extension == ".mp3")
    {
        if (auto reader = withinLimits (openIfValid<Mp3Reader> (file), file))
            return reader;
        return withinLimits (openIfValid<FfmpegReader> (file), file);
    }

    // JUCE's FLAC reader copies as many channels as the header names out of
    // every frame, whatever the frame holds.
    if (extension == ".flac")
    {
        if (auto reader = withinLimits (openIfValid<FlacReader> (file, FlacReader::Container::native), file))
            return reader;
        return withinLimits (openIfValid<FfmpegReader> (file), file);
    }

    if (extension == ".ogg" || extension == ".oga" || extension == ".spx")
        return openOgg (formatManager, file);

    if (extension == ".m4a" || extension == ".aac" || extension == ".alac" || extension == ".mp4")
        return withinLimits (openIfValid<FfmpegReader> (file), file);

    if (auto reader = withinLimits (openWithFormatManager (formatManager, file), file))
        return reader;
    return withinLimits (openIfValid<FfmpegReader> (file), file);
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> createAudioReader (juce::AudioFormatManager& formatManager,
                                                            const juce::File& file)
{
    return openByExtension (formatManager, file);
}
} // namespace zelvo
