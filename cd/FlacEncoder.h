#pragma once

#include "cd/TrackEncoder.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

namespace zelvo
{
/** FLAC at compression level 5 through the framework's FLAC writer. */
class FlacEncoder : public TrackEncoder
{
public:
    /** Null when the file cannot be created. */
    static std::unique_ptr<FlacEncoder> create (const juce::File& file);
    ~FlacEncoder() override;

    bool write (const int16_t* frames, int frameCount) override;
    bool finish() override;

private:
    FlacEncoder() = default;

    std::unique_ptr<juce::FileOutputStream> stream;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<int> left, right;
};
} // namespace zelvo
