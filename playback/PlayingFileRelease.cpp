/*
 * Frees the playing file while the object lives: the constructor records the position and the play
 * state, then stops; the destructor reloads the file there.
 */
#include "playback/PlayingFileRelease.h"

#include "playback/AudioEngine.h"

namespace zelvo
{
PlayingFileRelease::PlayingFileRelease (AudioEngine& audioEngine, const juce::File& songFile, bool isPlayingFile)
    : engine (audioEngine), file (songFile), released (isPlayingFile && audioEngine.hasSong())
{
    if (! released)
        return;

    resumeAt = engine.position();
    wasPlaying = engine.isPlaying();
    engine.stop();
}

PlayingFileRelease::~PlayingFileRelease()
{
    // If the reload fails, playback stays stopped.
    if (released && engine.load (file, resumeAt) && wasPlaying)
        engine.play();
}
} // namespace zelvo
