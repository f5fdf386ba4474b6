#include "playback/AudioReaderFactory.h"

#include "playback/FfmpegReader.h"
#include "playback/Mp3Reader.h"

namespace zelvo
{
namespace
{
template <typename Reader>
std::unique_ptr<juce::AudioFormatReader> openIfValid (const juce::File& file)
{
    auto reader = std::make_unique<Reader> (file);
    if (! reader->isValid())
        return nullptr;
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
std::unique_ptr<juce::AudioFormatReader> openByExtension (juce::AudioFormatManager& formatManager,
                                                          const juce::File& file)
{
    const auto extension = audioFileExtension (file.getFullPathName());

    if (extension == ".mp3")
    {
        if (auto reader = openIfValid<Mp3Reader> (file))
            return reader;
        return openIfValid<FfmpegReader> (file);
    }

    if (extension == ".m4a" || extension == ".aac" || extension == ".alac" || extension == ".mp4")
        return openIfValid<FfmpegReader> (file);

    if (std::unique_ptr<juce::AudioFormatReader> reader { formatManager.createReaderFor (file) })
        return reader;
    return openIfValid<FfmpegReader> (file);
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> createAudioReader (juce::AudioFormatManager& formatManager,
                                                            const juce::File& file)
{
    auto reader = openByExtension (formatManager, file);
    // A damaged header can claim thousands of channels, and JUCE's readers
    // convert every one of them for each block read: a file of a few
    // kilobytes would keep the read-ahead thread busy for seconds per block.
    if (reader != nullptr && reader->numChannels > maxAudioChannels)
        return nullptr;
    return reader;
}
} // namespace zelvo
