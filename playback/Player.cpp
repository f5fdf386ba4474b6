/*
 * Runs the player. The constructor builds the library, settings, engine, queue and services, opens
 * the audio device, restores the options, wires the callbacks, attaches the lyrics, cover and
 * scrobbling followers, reloads the saved queue and song, and starts the background work. Every
 * change of song goes through playSong or songJoined into songStarted, which restarts the play
 * accounting and tells the listeners. The engine's onFinished and onJoined callbacks move the
 * queue on. A 4 Hz timer feeds PlayAccounting so that plays and skips reach the library, and it
 * stops itself once nothing plays and no scan is busy.
 */
#include "playback/Player.h"

#include "core/ThreadStop.h"
#include "metadata/SongFileImport.h"
#include "playback/CoverFinderLink.h"
#include "playback/CurrentLyrics.h"
#include "playback/LastFmLink.h"

#include <set>

namespace zelvo
{
namespace
{
// How often, while the timer runs, accounting, transitions and scan progress are sampled.
constexpr int tickHz = 4;
// Pressing previous 2.5 s into a song goes to the song before it; pressing it at 4 s restarts the
// song.
constexpr double restartThresholdSeconds = 3.0;
// How long the destructor waits, in milliseconds, for the network pool's jobs.
constexpr int networkStopPatienceMs = 5000;

// The millisecond clock truncated to whole seconds; kept in startedAt and passed to playCounted.
juce::int64 nowUnixSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}
} // namespace

// Members are built in declaration order, not in the order of this list; settingsStore uses
// songLibrary's database, so songLibrary must stay declared before it.
Player::Player (const Files& files)
    : dataFiles (files),
      songLibrary (files.database),
      settingsStore (songLibrary.database()),
      artwork (files.artworkFolder),
      analysis (files.database),
      lastFmService (files.database, settingsStore),
      coverService (files.database, files.artworkFolder),
      care (songLibrary, settingsStore, analysis, files.database, files.backupsFolder)
{
    // A device that fails to open only puts its error in the status; construction continues.
    if (const auto error = audioEngine.openDevice (settingsStore.get (settingKeys::audioDevice)); error.isNotEmpty())
        status.showDeviceError (error);
    // Transitions get a song's level from the same levelFor that playSong uses.
    songTransitions.levelFor = [this] (const Song& s, bool inOrder) { return levelling.levelFor (s, inOrder); };
    // Options come before restoreState, so the saved song is loaded with the restored levelling,
    // speed and equaliser already in place.
    options.restore();
    wireCallbacks();
    attachServices();
    restoreState();
    startServices();
    // Runs last, so if the check reports a problem, the handlers find the status and the followers
    // already in place.
    healthWatch.check();
}

// The timer stops first so that no tick runs during teardown; the skip is settled and the state
// saved while the engine still holds the song and its position.
Player::~Player()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopTimer();
    settleSkip();
    saveState();
    // The analysis may be deep in a long song: it winds down while the rest
    // is taken apart, instead of being asked only when its turn comes.
    ThreadStop::request (analysis);
    care.stop();
    // Unregistered from both broadcasters so no change message reaches a player being destroyed.
    playQueue.removeChangeListener (this);
    songLibrary.removeChangeListener (this);

    // Nothing may call back into a player that is being taken apart.
    audioEngine.onFinished = nullptr;
    audioEngine.onJoined = nullptr;
    audioEngine.onPlayStateChanged = nullptr;
    care.onScanned = nullptr;
    analysis.onAnalysed = nullptr;
    analysis.onWaveform = nullptr;

    // The services that follow playback go first; the members stop their
    // threads as they are destroyed, in reverse order.
    lastFmLink.reset();
    coverLink.reset();
    currentLyrics.reset();
    // Waits up to networkStopPatienceMs (5 s) for the pool's jobs to stop.
    ThreadStop::stopAndWait (network, networkStopPatienceMs, "network");
}

// Every lambda captures this, which is why the destructor clears each one.
void Player::wireCallbacks()
{
    audioEngine.onFinished = [this] { songFinished(); };
    audioEngine.onJoined = [this] (juce::int64 tag) { songJoined (tag); };
    // Play starting restarts the timer, which stops itself after play ends; listeners get the
    // state read once, when they are called.
    audioEngine.onPlayStateChanged = [this]
    {
        if (audioEngine.isPlaying())
            keepTicking();
        listeners.call ([playing = audioEngine.isPlaying()] (Listener& l) { l.playStateChanged (playing); });
    };
    care.onScanned = [this] (const ScanReport& report) { scanReported (report); };
    // The result itself is unused here; the song's library record is reloaded because the analysis
    // changed what is stored for it.
    analysis.onAnalysed = [this] (SongId id, const Analysis::Result&) { songLibrary.reloadSong (id); };
    analysis.onWaveform = [this] (SongId id, const Waveform& outline) { waveformArrived (id, outline); };
    // Both broadcasters arrive in changeListenerCallback, which tells them apart by source.
    playQueue.addChangeListener (this);
    songLibrary.addChangeListener (this);
}

// Each follower gets the whole player and its service; they are held as unique_ptrs so the
// destructor can reset them before the members they use.
void Player::attachServices()
{
    currentLyrics = std::make_unique<CurrentLyrics> (*this, lyricsService);
    currentLyrics->onChanged = [this] { lyricsChanged(); };
    coverLink = std::make_unique<CoverFinderLink> (*this, coverService);
    coverLink->onCoverStored = [this] (SongId id) { artworkFound (id); };
    lastFmLink = std::make_unique<LastFmLink> (*this, lastFmService);
}

void Player::startServices()
{
    // Background analysis follows the stored setting; notify is sent only when that setting is on.
    analysis.setBackgroundEnabled (settingsStore.getBool (settingKeys::analysisBackground));
    analysis.start();
    if (analysis.isBackgroundEnabled())
        analysis.notify();

    coverLink->start();
    care.start();
    // Ticking now lets timerCallback carry the first scan's progress into the status line.
    keepTicking();
}

void Player::rescanLibrary()
{
    JUCE_ASSERT_MESSAGE_THREAD
    care.rescan();
    keepTicking();
}

void Player::keepTicking()
{
    if (isTimerRunning())
        return;

    // Whatever moved while nothing ticked (a seek during a pause) is not
    // listening time.
    accounting.tick (audioEngine.position(), false, rate());
    // Only reached with the timer stopped; a timer that is already running keeps its phase.
    startTimerHz (tickHz);
}

void Player::addListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.add (listener);
}

void Player::removeListener (Listener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    listeners.remove (listener);
}

//==============================================================================
void Player::playSongs (const std::vector<SongId>& ids, int startIndex, bool shuffled)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (ids.empty())
        return;

    // With shuffled, startIndex is ignored and a random index in 0..size-1 starts play. Shuffle is
    // off while the items are set and is switched on afterwards through options, which also stores
    // it.
    if (shuffled)
    {
        playQueue.setShuffle (false);
        playQueue.setItems (ids, juce::Random::getSystemRandom().nextInt ((int) ids.size()));
        options.setShuffle (true);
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
    JUCE_ASSERT_MESSAGE_THREAD
    const auto opened = songsForFiles (songLibrary.database(), paths);
    // Each unreadable path gets its own message; listeners are told only when status.set returns
    // true.
    for (const auto& name : opened.unreadable)
        if (status.set ("Couldn't play " + name))
            statusChanged();

    // A row may also be one the library scanner wrote a moment ago and the
    // library has not taken over yet.
    std::vector<SongId> added;
    // Only ids the library does not hold yet are handed over, so songs already present are not
    // added again.
    for (const auto id : opened.ids)
        if (! songLibrary.contains (id))
            added.push_back (id);
    songLibrary.applyChanges (added, {});

    if (opened.ids.empty())
        return;

    // The opened files replace the whole queue, and the first one plays.
    playQueue.setItems (opened.ids, 0);
    if (const auto id = playQueue.current())
        playSong (*id, 0.0, true);
}

// Finds the record, checks through the queue whether the song plays in album order (which levelFor
// uses to choose its level), and asks the engine to load it at that level. On failure currentSong,
// accounting and transitions are left untouched.
bool Player::playSong (SongId id, double startSeconds, bool autoplay)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto song = songLibrary.songById (id);
    if (! song)
        return false;

    const juce::File file (song->path);
    const auto inOrder = LoudnessLevelling::playsInAlbumOrder (*song, playQueue, [this] (SongId s) { return songLibrary.songById (s); });
    if (! audioEngine.load (file, startSeconds, levelling.levelFor (*song, inOrder)))
    {
        // The previous song stays loaded, and keeps its own accounting.
        status.showCouldntPlay (file);
        statusChanged();
        return false;
    }

    // Settled only once the new song has taken its place, so that a song
    // that goes on playing after a failed change is not marked skipped twice.
    settleSkip();
    // Whatever the transitions had lined up belonged to the previous song.
    songTransitions.forget();
    if (autoplay)
        audioEngine.play();
    // Runs after play(), so listeners told of autoplay find the engine already playing.
    songStarted (*song, startSeconds, autoplay);
    return true;
}

void Player::songStarted (const Song& song, double startSeconds, bool autoplay)
{
    // The previous song's outline is dropped; accounting starts at startSeconds; this song becomes
    // the analysis' priority job, with its file's modification time.
    currentSong = song.id;
    currentWaveform = {};
    beginListening (song, startSeconds);
    analysis.setPriorityJob (song.id, juce::File (song.path), song.fileMtime);
    listeners.call ([&] (Listener& l) { l.songChanged (song, autoplay); });
}

void Player::songJoined (SongId id)
{
    songTransitions.forget();
    // The same next(true) that songFinished uses, so a join moves the queue on exactly as a song's
    // end does.
    const auto following = playQueue.next (true);
    if (! following)
        return;

    // The queue changed in the instant before the join: what it says wins.
    const auto song = songLibrary.songById (id);
    if (*following != id || ! song)
    {
        playSong (*following, 0.0, true);
        return;
    }

    settleSkip();
    // The previous song's skip is settled before accounting restarts; the start is the engine's
    // position, which need not be 0 after a join.
    songStarted (*song, audioEngine.position(), true);
    // Play goes on through a join, so the timer must be running.
    keepTicking();
}

void Player::playAt (int queueIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto id = playQueue.jumpTo (queueIndex))
        playSong (*id, 0.0, true);
}

void Player::next()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto id = playQueue.next (false))
        playSong (*id, 0.0, true);
}

void Player::previous()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (audioEngine.position() > restartThresholdSeconds
        || (playQueue.currentIndex() < 1 && playQueue.repeatMode() != PlayQueue::Repeat::all))
    {
        seek (0.0);
        return;
    }

    if (const auto id = playQueue.previous())
        playSong (*id, 0.0, true);
}

void Player::togglePlay()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! audioEngine.hasSong() && ! playQueue.isEmpty())
    {
        if (const auto id = playQueue.current())
            playSong (*id, 0.0, true);
        return;
    }

    if (audioEngine.isPlaying())
        audioEngine.pause();
    else
        resume();
}

void Player::stop()
{
    JUCE_ASSERT_MESSAGE_THREAD
    audioEngine.pause();
}

void Player::seek (double seconds)
{
    JUCE_ASSERT_MESSAGE_THREAD
    audioEngine.seek (seconds);
    // Listeners get the seconds that were asked for, not a position read back from the engine.
    listeners.call ([seconds] (Listener& l) { l.seeked (seconds); });
}

void Player::resume()
{
    // Without a loaded song nothing happens and no listener is told.
    if (! audioEngine.hasSong())
        return;

    // A song that had played to its end starts again: a play of its own.
    if (audioEngine.isAtEnd())
        beginReplay();

    audioEngine.play();
    // playResumed is sent only when the current song still has a library record.
    if (const auto song = songLibrary.songById (currentSong))
        listeners.call ([&] (Listener& l) { l.playResumed (*song); });
}

//==============================================================================
void Player::playNext (const std::vector<SongId>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    playQueue.playNext (ids);
}

void Player::addToQueue (const std::vector<SongId>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    playQueue.add (ids);
}

void Player::removeFromQueue (int queueIndex)
{
    JUCE_ASSERT_MESSAGE_THREAD
    playQueue.removeAt (queueIndex);
}

void Player::moveInQueue (int from, int to)
{
    JUCE_ASSERT_MESSAGE_THREAD
    playQueue.move (from, to);
}

void Player::clearQueue()
{
    JUCE_ASSERT_MESSAGE_THREAD
    playQueue.clear();
}

//==============================================================================
void Player::setShuffle (bool on)        { JUCE_ASSERT_MESSAGE_THREAD options.setShuffle (on); optionsChanged(); }
// Each setter applies and stores through options, then optionsChanged updates the transitions and
// tells the listeners.
void Player::cycleRepeat()               { JUCE_ASSERT_MESSAGE_THREAD options.cycleRepeat(); optionsChanged(); }
void Player::setVolume (double volume)   { JUCE_ASSERT_MESSAGE_THREAD options.setVolume (volume); optionsChanged(); }
void Player::setMuted (bool on)          { JUCE_ASSERT_MESSAGE_THREAD options.setMuted (on); optionsChanged(); }
void Player::setRate (double newRate)    { JUCE_ASSERT_MESSAGE_THREAD options.setRate (newRate); optionsChanged(); }
void Player::setKeylock (bool on)        { JUCE_ASSERT_MESSAGE_THREAD options.setKeylock (on); optionsChanged(); }
void Player::setEqGain (int band, float dB) { JUCE_ASSERT_MESSAGE_THREAD options.setEqGain (band, dB); optionsChanged(); }
void Player::setEqEnabled (bool on)      { JUCE_ASSERT_MESSAGE_THREAD options.setEqEnabled (on); optionsChanged(); }
void Player::setTransitions (const SongTransitions::Choices& c) { JUCE_ASSERT_MESSAGE_THREAD options.setTransitions (c); optionsChanged(); }
void Player::setLevelling (const LoudnessLevelling::Choices& c) { JUCE_ASSERT_MESSAGE_THREAD options.setLevelling (c); optionsChanged(); }

void Player::applyEqPreset (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (options.applyEqPreset (name))
        optionsChanged();
}

void Player::optionsChanged()
{
    // Shuffle, repeat and the transitions decide what follows the song.
    songTransitions.update (currentSong, audioEngine.isPlaying());
    listeners.call ([] (Listener& l) { l.optionsChanged(); });
}

double Player::rate() const noexcept
{
    // Read back from the speed processor, so it gives the clamped speed that was applied.
    return audioEngine.speedProcessor().speed();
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

// These read the lyrics follower made by attachServices during construction.
const Lyrics& Player::lyrics() const noexcept     { return currentLyrics->lyrics(); }
bool Player::isSearchingLyrics() const noexcept   { return currentLyrics->isSearching(); }
bool Player::isLyricsBusy() const noexcept        { return currentLyrics->isBusy(); }

void Player::searchLyricsOnline()
{
    JUCE_ASSERT_MESSAGE_THREAD
    currentLyrics->searchOnline();
}

void Player::setStatusMessage (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD
    status.set (text);
    statusChanged();
}

void Player::statusChanged()
{
    listeners.call ([] (Listener& l) { l.statusChanged(); });
}

void Player::lyricsChanged()
{
    listeners.call ([] (Listener& l) { l.lyricsChanged(); });
}

void Player::artworkFound (SongId songId)
{
    listeners.call ([songId] (Listener& l) { l.artworkFound (songId); });
}

//==============================================================================
void Player::removeSongs (const std::vector<SongId>& ids)
{
    JUCE_ASSERT_MESSAGE_THREAD
    songLibrary.removeSongs (ids);
    leavePlayback (std::set<SongId> (ids.begin(), ids.end()));
}

void Player::removeFolder (const juce::String& path)
{
    JUCE_ASSERT_MESSAGE_THREAD
    leavePlayback (songLibrary.removeFolder (path));
    care.followFolders();
}

void Player::leavePlayback (const std::set<SongId>& gone)
{
    // When the current song is not among them, only the queue changes and playback goes on
    // uninterrupted.
    if (gone.count (currentSong) == 0)
    {
        playQueue.removeSongs (gone);
        return;
    }

    // Read before stop(), so the song that replaces it plays only if the removed one was playing.
    const bool wasPlaying = audioEngine.isPlaying();
    audioEngine.stop();
    // Zeroed before the next playSong, whose settleSkip then does nothing, so no skip is recorded
    // for a removed song.
    currentSong = 0;
    currentWaveform = {};
    listeners.call ([] (Listener& l) { l.songCleared(); });

    playQueue.removeSongs (gone);
    // With nothing current left in the queue, the player stays empty.
    if (const auto id = playQueue.current())
        playSong (*id, 0.0, wasPlaying);
}

int Player::setArtworkForSongs (const std::vector<SongId>& ids, const EmbeddedPicture& picture)
{
    JUCE_ASSERT_MESSAGE_THREAD
    releasePrimedSong();
    const auto written = fileWriter.setArtworkForSongs (ids, picture);
    return written;
}

bool Player::writeTags (SongId id, const SongTags& tags, const PictureChange& picture)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! songLibrary.contains (id))
        return false;

    releasePrimedSong();
    const bool ok = fileWriter.writeTags (id, tags, picture);
    return ok;
}

void Player::releasePrimedSong()
{
    // The song lined up to follow is read ahead from its file; a write may
    // move its audio. It is lined up again, from the new file, at the next tick.
    audioEngine.dropNext();
    songTransitions.forget();
}

void Player::removeArtwork (SongId id)
{
    JUCE_ASSERT_MESSAGE_THREAD
    fileWriter.removeArtwork (id);
}

//==============================================================================
void Player::restoreState()
{
    JUCE_ASSERT_MESSAGE_THREAD
    playQueue.restore (settingsStore.get (settingKeys::playerQueue),
                       (int) settingsStore.getInt (settingKeys::playerQueueIndex),
                       [this] (SongId id) { return songLibrary.contains (id); });

    // The saved song is loaded paused, at the saved position; if it cannot be played, the status
    // says so and no song is loaded.
    if (const auto id = playQueue.current())
        playSong (*id, settingsStore.getDouble (settingKeys::playerPosition), false);
}

void Player::saveState()
{
    JUCE_ASSERT_MESSAGE_THREAD
    settingsStore.set (settingKeys::playerQueue, playQueue.toText());
    settingsStore.set (settingKeys::playerQueueIndex, juce::String (playQueue.currentIndex()));
    // Six decimals: 83.5 s is stored as "83.500000" and read back by restoreState with getDouble.
    settingsStore.set (settingKeys::playerPosition, juce::String (audioEngine.position(), 6));
    // Stored under the same key that the constructor passes to openDevice.
    settingsStore.set (settingKeys::audioDevice, audioEngine.deviceState());
}

//==============================================================================
void Player::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Library changes only reach the listeners; queue changes also update the transitions, because
    // the song that follows may now be another; any other source is ignored.
    if (source == &songLibrary)
    {
        listeners.call ([] (Listener& l) { l.libraryChanged(); });
        return;
    }

    if (source != &playQueue)
        return;

    songTransitions.update (currentSong, audioEngine.isPlaying());
    listeners.call ([] (Listener& l) { l.queueChanged(); });
}

// Reached from beginListening after the song has been loaded or joined, so the engine's length is
// this song's.
double Player::songDuration (const Song& song) const
{
    // A file whose tags gave no duration is measured by its decoder.
    return song.duration > 0.0 ? song.duration : audioEngine.length();
}

void Player::beginListening (const Song& song, double startSeconds)
{
    // A song restored at 120 s counts listening only from 120 s; startedAt is the wall-clock start
    // later passed to playCounted.
    accounting.begin (songDuration (song), startSeconds);
    startedAt = nowUnixSeconds();
}

void Player::beginReplay()
{
    // The ended play's skip is settled before the same song starts a fresh play from 0.
    settleSkip();
    if (const auto song = songLibrary.songById (currentSong))
        beginListening (*song, 0.0);
}

void Player::settleSkip()
{
    // currentSong 0 means no song; a skip needs a song, a loaded engine and accounting judging the
    // play a skip.
    if (currentSong != 0 && audioEngine.hasSong() && accounting.isSkip())
        songLibrary.recordSkip (currentSong);
}

void Player::libraryProblemFound (const DatabaseProblem& problem)
{
    // The status is set first, so listeners that read statusMessage() during libraryProblemFound
    // see the new text.
    status.showLibraryProblem (problem);
    listeners.call ([&] (Listener& l) { l.libraryProblemFound (problem); });
    statusChanged();
}

void Player::libraryWritesChanged (const std::optional<WriteTrouble>& trouble)
{
    status.showWriteTrouble (trouble);
    listeners.call ([&] (Listener& l) { l.libraryWritesChanged (trouble); });
    statusChanged();
    // The timer is restarted only when care.writesChanged returns true.
    if (care.writesChanged (trouble))
        keepTicking();
}

void Player::timerCallback()
{
    // No song to follow; keepTicking starts the timer again later.
    if (currentSong == 0 || ! audioEngine.hasSong())
    {
        stopTimer();
        return;
    }

    // When tick returns true, the play is recorded, and listeners get playCounted with the play's
    // start time, then libraryChanged.
    if (accounting.tick (audioEngine.position(), audioEngine.isPlaying(), rate()))
    {
        songLibrary.recordPlay (currentSong);
        if (const auto song = songLibrary.songById (currentSong))
            listeners.call ([&] (Listener& l) { l.playCounted (*song, startedAt); });
        // The song's play count and last play are library data that pages show.
        listeners.call ([] (Listener& l) { l.libraryChanged(); });
    }

    songTransitions.update (currentSong, audioEngine.isPlaying());

    if (care.scanner().isScanningAll())
    {
        // Ticks come faster than a large folder's count moves.
        const auto before = status.text();
        status.showScanProgress (care.scanner().progress());
        if (status.text() != before)
            listeners.call ([] (Listener& l) { l.statusChanged(); });
    }

    // Stops only when nothing plays and the scanner is idle, so scan progress keeps moving during
    // a pause.
    if (! audioEngine.isPlaying() && ! care.scanner().isBusy())
        stopTimer();
}

void Player::songFinished()
{
    // As at any natural end, the queue moves on with next(true).
    auto following = playQueue.next (true);
    if (! following)
    {
        // The engine stopped by itself before this call and reports no
        // change of its play state afterwards.
        listeners.call ([] (Listener& l) { l.playStateChanged (false); });
        return;
    }

    if (*following != currentSong)
    {
        // A song that cannot be played is passed over, once round the queue
        // at most, so that one damaged file does not end the music.
        for (int tries = playQueue.size(); ! playSong (*following, 0.0, true);)
        {
            following = --tries > 0 ? playQueue.next (true) : std::nullopt;
            if (! following || *following == currentSong)
            {
                listeners.call ([] (Listener& l) { l.playStateChanged (false); });
                return;
            }
        }
        return;
    }

    // The same song again (repeat one, or a one-song queue that repeats).
    beginReplay();
    audioEngine.seek (0.0);
    audioEngine.play();
    if (const auto song = songLibrary.songById (currentSong))
        listeners.call ([&] (Listener& l) { l.playResumed (*song); });
}

void Player::scanReported (const ScanReport& report)
{
    // Only a finished scan changes the status, to the library's song count and the report's
    // progress; listeners hear every report.
    if (report.finished)
        status.showScanFinished (songLibrary.allSongs().size(), report.progress);

    listeners.call ([&] (Listener& l) { l.libraryScanned (report); });
    if (report.finished)
        statusChanged();
}

void Player::waveformArrived (SongId id, const Waveform& outline)
{
    // A fresh outline came with the song's decoded length, which the
    // analysis may have put in place of its header's.
    if (outline.decodedSeconds > 0.0)
        songLibrary.reloadSong (id);

    // Outlines of other songs only refresh their library records; currentWaveform changes only for
    // the current song.
    if (id != currentSong)
        return;

    currentWaveform = outline;
    listeners.call ([] (Listener& l) { l.waveformChanged(); });
}
} // namespace zelvo
