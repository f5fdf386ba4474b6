#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace zelvo
{
/** The lower-cased extension of a path, with its dot: the text from the last
    "." that follows the last path separator. Empty when there is no such dot. */
juce::String audioFileExtension (const juce::String& path);

/** Opens a decoder for a music file, chosen by its extension: MP3 files go to
    Mp3Reader (then FFmpeg if it refuses them), MP4-family files to FFmpeg
    only, and everything else to the format manager with FFmpeg as the
    fallback. Null when nothing can decode the file, or when its header
    claims a format no music file has (AudioHeaderLimits); a claimed length
    beyond what the file's bytes can hold is cut down to that. */
std::unique_ptr<juce::AudioFormatReader> createAudioReader (juce::AudioFormatManager& formatManager,
                                                            const juce::File& file);
} // namespace zelvo
