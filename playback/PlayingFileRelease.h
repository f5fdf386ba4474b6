#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
class AudioEngine;

/** While it lives, the engine does not hold the file it plays open, so that
    the file can be rewritten; afterwards the file is loaded again at the
    place it had reached and plays on if it was playing. Does nothing for a
    file that is not the one playing. */
class PlayingFileRelease
{
public:
    PlayingFileRelease (AudioEngine& engine, const juce::File& file, bool isPlayingFile);
    ~PlayingFileRelease();

private:
    AudioEngine& engine;
    const juce::File file;
    const bool released;
    double resumeAt = 0.0;
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE (PlayingFileRelease)
};
} // namespace zelvo
