#include "playback/Player.h"

#include "app/DataFolder.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/FileTimes.h"
#include "metadata/SongFileImport.h"

#include <set>

namespace zelvo
{
namespace
{
constexpr int tickHz = 4;
constexpr double restartThresholdSeconds = 3.0;

juce::String flag (bool on)
{
    return on ? "1" : "0";
}

juce::String sixDecimals (double value)
{
    return juce::String (value, 6);
}

juce::String songCount (size_t count)
{
    return juce::String ((juce::int64) count) + (count == 1 ? " song" : " songs");
}

juce::int64 nowUnixSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}

juce::File fileFromPath (const juce::String& path)
{
    // Relative paths are taken from the working folder rather than refused.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

Player::Player()
    : songLibrary (databaseFile()),
      settingsStore (songLibrary.database()),
      artwork (artworkFolder()),
      libraryScanner (databaseFile()),
      analysis (databaseFile())
{
    readSavedSettings();
    wireCallbacks();
    restoreState();

    analysis.setBackgroundEnabled (settingsStore.getBool ("analysis.background", true));
    analysis.start();
    if (analysis.isBackgroundEnabled())
        analysis.notify();

    // The cover finder is given its switch ("covers.online"), woken and
    // started here once it exists.

    libraryScanner.requestScan();
    startTimerHz (tickHz);
}

Player::~Player()
{
    stopTimer();
    settleSkip();
    saveState();
    playQueue.removeChangeListener (this);

    // Nothing may call back into a player that is being taken apart.
    audioEngine.onFinished = nullptr;
    audioEngine.onPlayStateChanged = nullptr;
    libraryScanner.onFinished = nullptr;
    analysis.onAnalysed = nullptr;
    analysis.onWaveform = nullptr;

    // The members stop their threads as they are destroyed, in reverse order.
}

void Player::readSavedSettings()
{
    audioEngine.openDevice (settingsStore.get ("audio.device"));
    audioEngine.setGain ((float) juce::jlimit (0.0, 1.0, settingsStore.getDouble ("player.volume", 0.8)));
    audioEngine.setMuted (settingsStore.getBool ("player.muted", false));
    audioEngine.speedProcessor().setSpeed (juce::jlimit (SpeedProcessor::minSpeed, SpeedProcessor::maxSpeed,
                                                         settingsStore.getDouble ("player.rate", 1.0)));
    audioEngine.speedProcessor().setKeylock (settingsStore.getBool ("player.keylock", true));
    audioEngine.equaliser().setEnabled (settingsStore.getBool ("eq.enabled", true));
    audioEngine.equaliser().setGainsFromText (settingsStore.get ("eq.gains"));
    playQueue.setShuffle (settingsStore.getBool ("player.shuffle", false));
    playQueue.setRepeat ((int) settingsStore.getInt ("player.repeat", 0));
}

void Player::wireCallbacks()
{
    audioEngine.onFinished = [this] { songFinished(); };
    audioEngine.onPlayStateChanged = [this] { sendChangeMessage(); };
    libraryScanner.onFinished = [this] (bool finished) { scanReported (finished); };
    analysis.onAnalysed = [this] (SongId id, const Analysis::Result&) { songLibrary.reloadSong (id); };
    analysis.onWaveform = [this] (SongId id, const Waveform& outline)
    {
        if (id != currentSong)
            return;
        currentWaveform = outline;
        sendChangeMessage();
    };
    playQueue.addChangeListener (this);

    // The media keys are created here once they exist, with play/pause ->
    // togglePlay(), next -> next(), previous -> previous() and stop ->
    // audioEngine.pause().
}

//==============================================================================
void Player::playSongs (const std::vector<SongId>& ids, int startIndex, bool shuffled)
{
    if (ids.empty())
        return;

    if (shuffled)
    {
        playQueue.setShuffle (false);
        playQueue.setItems (ids, juce::Random::getSystemRandom().nextInt ((int) ids.size()));
        playQueue.setShuffle (true);
        settingsStore.set ("player.shuffle", "1");
    }
    else
    {
        playQueue.setItems (ids, startIndex);
    }

    if (const auto id = playQueue.current())
        playSong (*id, 0.0, true);
}

void Player::openFiles (const juce::StringArray& paths)
{
    std::vector<SongId> ids;
    for (const auto& path : paths)
    {
        const auto file = fileFromPath (path);
        if (! file.existsAsFile() || ! isSupportedAudioFile (file))
            continue;

        auto id = findSongByPath (songLibrary.database(), file);
        if (id == 0)
            id = addSongFile (songLibrary.database(), file);
        // The library scanner may be writing the same file right now (a
        // folder dropped together with a song inside it): its row may have
        // appeared since the first look, and may not be loaded yet.
        if (id == 0)
            id = findSongByPath (songLibrary.database(), file);
        if (id != 0 && songLibrary.songById (id) == nullptr)
            songLibrary.reloadSong (id);

        if (id != 0)
            ids.push_back (id);
        else
            setStatusMessage ("Couldn't play " + file.getFileName());
    }

    if (ids.empty())
        return;

    playQueue.setItems (ids, 0);
    if (const auto id = playQueue.current())
        playSong (*id, 0.0, true);
}

bool Player::playSong (SongId id, double startSeconds, bool autoplay)
{
    const auto* found = songLibrary.songById (id);
    if (found == nullptr)
        return false;

    const Song song = *found;
    const juce::File file (song.path);

    if (! audioEngine.load (file, startSeconds))
    {
        // The previous song stays loaded, and keeps its own accounting.
        status = "Couldn't play " + file.getFileName() + (file.exists() ? "" : " - the file isn't there");
        sendChangeMessage();
        return false;
    }

    // Settled only once the new song has taken its place, so that a song
    // that goes on playing after a failed change is not marked skipped twice.
    settleSkip();

    currentSong = id;
    currentWaveform = {};
    beginListening (song, startSeconds);
    analysis.setPriorityJob (id, file, song.fileMtime);

    // The song's lyrics are loaded here (file, stored, then online) once the
    // lyrics service exists.

    if (autoplay)
    {
        audioEngine.play();
        // Last.fm hears that the song is playing here once the client exists.
    }

    sendChangeMessage();
    return true;
}

void Player::playAt (int queueIndex)
{
    if (const auto id = playQueue.jumpTo (queueIndex))
        playSong (*id, 0.0, true);
}

void Player::next()
{
    if (const auto id = playQueue.next (false))
        playSong (*id, 0.0, true);
}

void Player::previous()
{
    if (audioEngine.position() > restartThresholdSeconds
        || (playQueue.currentIndex() < 1 && playQueue.repeatMode() != PlayQueue::repeatAll))
    {
        audioEngine.seek (0.0);
        return;
    }

    if (const auto id = playQueue.previous())
        playSong (*id, 0.0, true);
}

void Player::togglePlay()
{
    if (! audioEngine.hasSong() && ! playQueue.isEmpty())
    {
        if (const auto id = playQueue.current())
            playSong (*id, 0.0, true);
        return;
    }

    if (audioEngine.isPlaying())
    {
        audioEngine.pause();
        return;
    }

    // A song that had played to its end starts again: a play of its own.
    if (audioEngine.isAtEnd())
        beginReplay();

    // Last.fm hears that the song is playing again here once the client exists.
    audioEngine.play();
}

//==============================================================================
void Player::setShuffle (bool on)
{
    playQueue.setShuffle (on);
    settingsStore.set ("player.shuffle", flag (on));
}

void Player::cycleRepeat()
{
    playQueue.setRepeat ((playQueue.repeatMode() + 1) % 3);
    settingsStore.set ("player.repeat", juce::String (playQueue.repeatMode()));
}

void Player::setVolume (double volume)
{
    const auto clamped = juce::jlimit (0.0, 1.0, std::isfinite (volume) ? volume : 0.0);
    audioEngine.setGain ((float) clamped);
    settingsStore.set ("player.volume", sixDecimals (clamped));
    sendChangeMessage();
}

void Player::setMuted (bool on)
{
    audioEngine.setMuted (on);
    settingsStore.set ("player.muted", flag (on));
    sendChangeMessage();
}

void Player::setRate (double newRate)
{
    if (! std::isfinite (newRate))
        return;
    const auto clamped = juce::jlimit (SpeedProcessor::minSpeed, SpeedProcessor::maxSpeed, newRate);
    audioEngine.speedProcessor().setSpeed (clamped);
    settingsStore.set ("player.rate", sixDecimals (clamped));
    sendChangeMessage();
}

void Player::setKeylock (bool on)
{
    audioEngine.speedProcessor().setKeylock (on);
    settingsStore.set ("player.keylock", flag (on));
    sendChangeMessage();
}

void Player::setEqGain (int band, float dB)
{
    audioEngine.equaliser().setGain (band, dB);
    settingsStore.set ("eq.gains", audioEngine.equaliser().gainsText());
    settingsStore.set ("eq.preset", "Custom");
    sendChangeMessage();
}

void Player::setEqEnabled (bool on)
{
    audioEngine.equaliser().setEnabled (on);
    settingsStore.set ("eq.enabled", flag (on));
    sendChangeMessage();
}

void Player::applyEqPreset (const juce::String& name)
{
    const auto* preset = Equaliser::findPreset (name);
    if (preset == nullptr)
        return;

    for (int band = 0; band < Equaliser::numBands; ++band)
        audioEngine.equaliser().setGain (band, preset->gains[(size_t) band]);

    settingsStore.set ("eq.gains", audioEngine.equaliser().gainsText());
    settingsStore.set ("eq.preset", name);
    sendChangeMessage();
}

double Player::rate() const noexcept
{
    return audioEngine.speedProcessor().getSpeed();
}

bool Player::isKeylockOn() const noexcept
{
    return audioEngine.speedProcessor().isKeylockOn();
}

bool Player::isEqEnabled() const noexcept
{
    return audioEngine.equaliser().isEnabled();
}

float Player::eqGain (int band) const noexcept
{
    return audioEngine.equaliser().gain (band);
}

void Player::setStatusMessage (const juce::String& text)
{
    status = text;
    sendChangeMessage();
}

//==============================================================================
void Player::removeSongs (const std::vector<SongId>& ids)
{
    const std::set<SongId> doomed (ids.begin(), ids.end());

    if (doomed.count (currentSong) == 0)
    {
        playQueue.removeSongs (doomed);
        songLibrary.removeSongs (ids);
    }
    else
    {
        const bool wasPlaying = audioEngine.isPlaying();
        audioEngine.stop();
        currentSong = 0;
        currentWaveform = {};
        // The lyrics are cleared here too once the player keeps them.

        playQueue.removeSongs (doomed);
        songLibrary.removeSongs (ids);

        if (const auto id = playQueue.current())
            playSong (*id, 0.0, wasPlaying);
    }

    sendChangeMessage();
}

template <typename Write>
auto Player::writeReleasing (SongId id, const juce::File& file, Write&& write)
{
    const bool isCurrent = id == currentSong && audioEngine.hasSong();
    const double resumeAt = audioEngine.position();
    const bool wasPlaying = audioEngine.isPlaying();

    if (isCurrent)
        audioEngine.stop();

    const auto result = write();

    if (isCurrent && audioEngine.load (file, resumeAt) && wasPlaying)
        audioEngine.play();

    return result;
}

int Player::setArtworkForSongs (const std::vector<SongId>& ids, const EmbeddedPicture& picture)
{
    int written = 0;
    for (const auto id : ids)
    {
        const auto* found = songLibrary.songById (id);
        if (found == nullptr)
            continue;

        const juce::File file (found->path);
        const bool hadOnlineCover = found->hasOnlineCover;

        if (! writeReleasing (id, file, [&] { return writeEmbeddedPicture (file, picture); }))
            continue;

        ++written;
        songLibrary.setEmbeddedArtwork (id, modificationTimeMs (file));
        if (hadOnlineCover)
        {
            ArtworkFiles::chosenOnline (artworkFolder(), id).deleteFile();
            ArtworkFiles::foundOnline (artworkFolder(), id).deleteFile();
            songLibrary.markOnlineCoverRemoved (id);
        }
        artwork.invalidate (id);
    }

    sendChangeMessage();
    return written;
}

bool Player::writeTags (SongId id, const SongTags& tags, const PictureChange& picture)
{
    const auto* found = songLibrary.songById (id);
    if (found == nullptr)
        return false;

    const juce::File file (found->path);
    const bool ok = writeReleasing (id, file, [&]
    {
        if (! zelvo::writeTags (file, tags))
            return false;
        if (picture.action == PictureChange::Action::keep)
            return true;
        return writeEmbeddedPicture (file, picture.action == PictureChange::Action::replace
                                               ? std::optional<EmbeddedPicture> (picture.picture)
                                               : std::nullopt);
    });

    // The library takes the new values whatever the outcome; whether the file
    // holds a picture is read back from it.
    SongTags stored = tags;
    SongTags inFile;
    if (readTags (file, inFile))
        stored.hasPicture = inFile.hasPicture;

    songLibrary.updateTags (id, stored, modificationTimeMs (file));
    artwork.invalidate (id);
    sendChangeMessage();
    return ok;
}

void Player::removeArtwork (SongId id)
{
    ArtworkFiles::chosenOnline (artworkFolder(), id).deleteFile();
    ArtworkFiles::foundOnline (artworkFolder(), id).deleteFile();
    songLibrary.markOnlineCoverRemoved (id);
    artwork.invalidate (id);
    sendChangeMessage();
}

//==============================================================================
void Player::restoreState()
{
    playQueue.restore (settingsStore.get ("player.queue"),
                       (int) settingsStore.getInt ("player.queueIndex", 0),
                       [this] (SongId id) { return songLibrary.songById (id) != nullptr; });

    if (const auto id = playQueue.current())
        playSong (*id, settingsStore.getDouble ("player.position", 0.0), false);
}

void Player::saveState()
{
    settingsStore.set ("player.queue", playQueue.toText());
    settingsStore.set ("player.queueIndex", juce::String (playQueue.currentIndex()));
    settingsStore.set ("player.position", sixDecimals (audioEngine.position()));
    settingsStore.set ("audio.device", audioEngine.deviceState());
}

//==============================================================================
void Player::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &playQueue)
        sendChangeMessage();
}

double Player::songDuration (const Song& song) const
{
    // A file whose tags gave no duration is measured by its decoder.
    return song.duration > 0.0 ? song.duration : audioEngine.length();
}

void Player::beginListening (const Song& song, double startSeconds)
{
    accounting.begin (songDuration (song), startSeconds);
    startedAt = nowUnixSeconds();
}

void Player::beginReplay()
{
    settleSkip();
    if (const auto* song = songLibrary.songById (currentSong))
        beginListening (*song, 0.0);
}

void Player::settleSkip()
{
    if (currentSong != 0 && audioEngine.hasSong() && accounting.isSkip())
        songLibrary.recordSkip (currentSong);
}

void Player::timerCallback()
{
    if (currentSong == 0 || ! audioEngine.hasSong())
        return;

    if (accounting.tick (audioEngine.position(), audioEngine.isPlaying(), rate()))
    {
        songLibrary.recordPlay (currentSong);
        // Last.fm gets the scrobble here (songs longer than 30 seconds, with
        // startedAt) once the client exists.
        sendChangeMessage();
    }

    if (libraryScanner.isScanning())
    {
        const auto progress = libraryScanner.progress();
        status = "Scanning library... " + juce::String (progress.processed) + " / " + juce::String (progress.found);
        sendChangeMessage();
    }
}

void Player::songFinished()
{
    const auto following = playQueue.next (true);
    if (! following)
    {
        sendChangeMessage();
        return;
    }

    if (*following != currentSong)
    {
        playSong (*following, 0.0, true);
        return;
    }

    // The same song again (repeat one, or a one-song queue that repeats).
    beginReplay();
    audioEngine.seek (0.0);
    audioEngine.play();
    sendChangeMessage();
}

void Player::scanReported (bool finished)
{
    songLibrary.reload();
    analysis.notify();
    // The cover finder's restart flag is set and the finder woken here once it exists.

    if (finished)
    {
        // ...and here its active flag too, so that its walk begins.
        const auto progress = libraryScanner.progress();
        auto text = "Library up to date: " + songCount (songLibrary.allSongs().size());
        if (progress.added > 0)
            text << ", " << progress.added << " added";
        if (progress.removed > 0)
            text << ", " << progress.removed << " removed";
        status = text;
    }

    sendChangeMessage();
}
} // namespace zelvo
