#pragma once

#include "analysis/AnalysisQueue.h"
#include "analysis/Waveform.h"
#include "core/Settings.h"
#include "library/DatabaseSettings.h"
#include "library/Library.h"
#include "metadata/ArtworkCache.h"
#include "online/CoverFinder.h"
#include "online/LastFm.h"
#include "online/LrcLib.h"
#include "playback/AlbumOrder.h"
#include "playback/AudioEngine.h"
#include "playback/LibraryCare.h"
#include "playback/LibraryHealthWatch.h"
#include "playback/PlayAccounting.h"
#include "playback/PlaybackOptions.h"
#include "playback/PlayerStatus.h"
#include "playback/PlayQueue.h"
#include "playback/SongFileWriter.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelvo
{
class CoverFinderLink;
class CurrentLyrics;
class LastFmLink;

/** The hub of the running program. Owns the library, the settings, the audio
    engine, the play queue, the artwork cache, the library scanner and the
    analysis queue; controls playback; decides when a play or a skip counts;
    restores the player's state at start and saves it at exit. Every page
    talks to the player and reaches the library, settings and services
    through it; services that follow playback attach as listeners.

    Message thread only. Views and services hear each kind of change
    through its own Player::Listener call, so each re-reads only what it
    shows. */
class Player : private juce::ChangeListener,
               private juce::Timer
{
public:
    using SongId = juce::int64;

    /** What a service that follows playback hears, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A song became the current one; with autoplay it is playing now. */
        virtual void songChanged (const Song& song, bool autoplay) { juce::ignoreUnused (song, autoplay); }
        /** The current song was removed and no other took its place. */
        virtual void songCleared() {}
        virtual void playStateChanged (bool playing) { juce::ignoreUnused (playing); }
        /** The current song plays again after a pause, or from the start after its end. */
        virtual void playResumed (const Song& song) { juce::ignoreUnused (song); }
        virtual void seeked (double seconds) { juce::ignoreUnused (seconds); }
        /** The song was listened to long enough to count as played; startedAt in Unix seconds. */
        virtual void playCounted (const Song& song, juce::int64 startedAt) { juce::ignoreUnused (song, startedAt); }
        virtual void queueChanged() {}
        /** Volume, mute, speed, keylock, equaliser, shuffle or repeat changed. */
        virtual void optionsChanged() {}
        /** The library took over a commit of the scanner. */
        virtual void libraryScanned (const ScanReport& report) { juce::ignoreUnused (report); }
        virtual void waveformChanged() {}
        /** The library database turned out to be unusable or damaged; from
            now on nothing is written to it. Heard once. */
        virtual void libraryProblemFound (const DatabaseProblem& problem) { juce::ignoreUnused (problem); }
        /** Changes stopped reaching the library database (a full disk, a
            file that cannot be written), with why; or reach it again, with
            nothing. The user's own changes are kept meanwhile. */
        virtual void libraryWritesChanged (const std::optional<WriteTrouble>& trouble) { juce::ignoreUnused (trouble); }
        /** The one-line status (statusMessage()) says something else. */
        virtual void statusChanged() {}
        /** The current song's lyrics, or the state of their lookup, changed. */
        virtual void lyricsChanged() {}
        /** What the library holds changed: songs and their records (tags,
            favourites, analysis, covers), playlists or music folders. Several
            changes close together may be heard as one. A play counted is
            heard as playCounted. */
        virtual void libraryChanged() {}
        /** A cover for the song was found online and stored. */
        virtual void artworkFound (SongId songId) { juce::ignoreUnused (songId); }
    };

    /** Where the player keeps its data; the application decides. */
    struct Files
    {
        juce::File database;
        juce::File artworkFolder;
        juce::File backupsFolder {}; // none: no backups are made
    };

    /** Opens the library, restores the saved state (the saved song is loaded
        paused at its position), starts the background threads, the first
        library scan and the library's upkeep (its check for damage and the
        day's backup). */
    explicit Player (const Files& files);

    /** Settles the current song's skip, saves the queue, position and
        device, and stops every thread the player owns. */
    ~Player() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    // What the player owns
    Library& library() noexcept { return songLibrary; }
    Settings& settings() noexcept { return settingsStore; }
    AudioEngine& engine() noexcept { return audioEngine; }
    PlayQueue& queue() noexcept { return playQueue; }
    ArtworkCache& artworkCache() noexcept { return artwork; }
    LibraryScanner& scanner() noexcept { return care.scanner(); }
    FolderWatcher& watcher() noexcept { return care.watcher(); }
    AnalysisQueue& analysisQueue() noexcept { return analysis; }
    LastFm& lastFm() noexcept { return lastFmService; }
    LrcLib& lrcLib() noexcept { return lyricsService; }
    CoverFinder& coverFinder() noexcept { return coverService; }
    /** Where the cover picker and the CD import page run their network jobs. */
    juce::ThreadPool& networkPool() noexcept { return network; }
    /** Where the player keeps its data. */
    const Files& files() const noexcept { return dataFiles; }

    //==============================================================================
    // Playing
    /** Replaces the queue with these songs and plays from startIndex; with
        shuffled, from a random song with the rest shuffled (and shuffle on). */
    void playSongs (const std::vector<SongId>& ids, int startIndex, bool shuffled);

    /** Plays music files given by path (command line, dropped files), adding
        those that are not in the library yet. Other paths are skipped. */
    void openFiles (const juce::StringArray& paths);

    /** Loads a library song at a position and, with autoplay, starts it.
        False when the song is unknown or its file cannot be played (then the
        status says so and the previous song stays loaded). */
    bool playSong (SongId id, double startSeconds, bool autoplay);

    void playAt (int queueIndex);
    void next();
    /** Restarts the song when it has played more than 3 seconds (or it is the
        first and the queue does not wrap); otherwise goes back one song. */
    void previous();
    void togglePlay();
    /** Pauses and keeps the song loaded where it is. */
    void stop();
    void seek (double seconds);

    //==============================================================================
    // Changing the queue; what it holds is read through queue()
    /** Puts the songs right after the current one. */
    void playNext (const std::vector<SongId>& ids);
    /** Puts the songs at the end of the queue. */
    void addToQueue (const std::vector<SongId>& ids);
    /** Takes the entry at that position out of the queue. */
    void removeFromQueue (int queueIndex);
    void moveInQueue (int from, int to);
    /** Empties the queue; the current song plays on. */
    void clearQueue();

    //==============================================================================
    // Modes and sound; each is saved in the settings
    void setShuffle (bool on);
    void cycleRepeat();
    void setVolume (double volume);
    void setMuted (bool on);
    void setRate (double rate);
    void setKeylock (bool on);
    void setEqGain (int band, float dB);
    void setEqEnabled (bool on);
    /** Sets every band from the named preset; an unknown name changes nothing. */
    void applyEqPreset (const juce::String& name);
    /** Gapless joins, crossfade and smart transitions between songs. */
    void setTransitions (const SongTransitions::Choices& choices);
    const SongTransitions::Choices& transitions() const noexcept { return songTransitions.choices(); }
    void setLevelling (const LoudnessLevelling::Choices& choices);
    const LoudnessLevelling& loudnessLevelling() const noexcept { return levelling; }

    //==============================================================================
    // Changes to the library and its files. A file being played is released
    // while it is written and resumes where it was.
    /** Removes songs from the queue and the library; when the current song is
        among them, the queue's next song is loaded (and plays if it was playing). */
    void removeSongs (const std::vector<SongId>& ids);

    /** Brings the library in line with the music folders (after a folder was
        added, or when the user asks); the status line follows the scan. */
    void rescanLibrary();

    /** Removes the music folder and its songs from the library (the files
        stay); its songs leave the queue as removeSongs has them leave. */
    void removeFolder (const juce::String& path);

    /** How often folders that cannot be watched are scanned; 0: never. Stored. */
    void setPeriodicScanMinutes (int minutes) { care.setPeriodicScanMinutes (minutes); }
    int periodicScanMinutes() const { return care.periodicScanMinutes(); }

    /** Embeds the picture in each song's file; returns how many files were written. */
    int setArtworkForSongs (const std::vector<SongId>& ids, const EmbeddedPicture& picture);

    /** Writes tags (then the picture change) into the song's file and updates
        the library; true when every write succeeded. */
    bool writeTags (SongId id, const SongTags& tags, const PictureChange& picture);

    /** Forgets the cover found or chosen online for the song. */
    void removeArtwork (SongId id);

    //==============================================================================
    // Saved state
    void restoreState();
    void saveState();

    //==============================================================================
    // What the views read
    SongId currentSongId() const noexcept { return currentSong; }
    /** The current song's library record, or nothing. */
    std::optional<Song> currentSongInfo() const { return songLibrary.songById (currentSong); }
    double position() const { return audioEngine.position(); }
    double length() const noexcept { return audioEngine.length(); }
    bool isPlaying() const noexcept { return audioEngine.isPlaying(); }
    double volume() const noexcept { return audioEngine.gain(); }
    bool isMuted() const noexcept { return audioEngine.isMuted(); }
    double rate() const noexcept;
    bool isKeylockOn() const noexcept;
    bool isEqEnabled() const noexcept;
    float eqGain (int band) const noexcept;
    bool isShuffled() const noexcept { return playQueue.isShuffled(); }
    PlayQueue::Repeat repeatMode() const noexcept { return playQueue.repeatMode(); }

    /** The one-line status for the navigation bar and the settings page. */
    const juce::String& statusMessage() const noexcept { return status.text(); }
    /** For work that reports in the same line (CD import); sends a change. */
    void setStatusMessage (const juce::String& text);

    /** What is wrong with the library database, once the player has told
        its listeners; nothing while all is well. */
    const std::optional<DatabaseProblem>& libraryProblem() const noexcept { return healthWatch.problem(); }

    /** Why changes do not reach the library database now, once the player
        has told its listeners; nothing while they do. */
    const std::optional<WriteTrouble>& libraryWriteTrouble() const noexcept { return healthWatch.writeTrouble(); }

    /** The current song's outline; empty until it has been made. */
    const Waveform& waveform() const noexcept { return currentWaveform; }

    /** The current song's lyrics; empty when it has none (yet). */
    const Lyrics& lyrics() const noexcept;
    /** An online lookup of the current song's lyrics is on its way. */
    bool isSearchingLyrics() const noexcept;
    /** The last lookup could not reach the lyrics service. */
    bool isLyricsBusy() const noexcept;
    /** Looks the current song's lyrics up online now, whatever is stored and
        whatever the setting says. */
    void searchLyricsOnline();

    /** Listening time and state of the current song's play. */
    const PlayAccounting& playAccounting() const noexcept { return accounting; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void wireCallbacks();
    void startServices();
    void songFinished();
    /** The engine has moved on into the song primed to follow. */
    void songJoined (SongId id);
    /** What follows a song taking its place in the engine. */
    void songStarted (const Song& song, double startSeconds, bool autoplay);
    void releasePrimedSong();
    void scanReported (const ScanReport& report);
    void waveformArrived (SongId id, const Waveform& outline);
    void settleSkip();
    /** Songs that left the library leave the queue; when the current song
        is among them the queue's next one is loaded (playing if it was). */
    void leavePlayback (const std::set<SongId>& gone);
    void beginListening (const Song& song, double startSeconds);
    /** The current song starts over from its beginning as a new play. */
    void beginReplay();
    void resume();
    void optionsChanged();
    double songDuration (const Song& song) const;
    void libraryProblemFound (const DatabaseProblem& problem);
    void libraryWritesChanged (const std::optional<WriteTrouble>& trouble);
    // Each tells the listeners, then sends the change message.
    void statusChanged();
    void lyricsChanged();
    void artworkFound (SongId songId);
    /** The tick runs only while there is something to follow: a song
        playing or a scan running. */
    void keepTicking();
    void attachServices();

    const Files dataFiles;
    Library songLibrary;
    DatabaseSettings settingsStore;
    AudioEngine audioEngine;
    PlayQueue playQueue;
    ArtworkCache artwork;
    AnalysisQueue analysis;
    LastFm lastFmService;
    LrcLib lyricsService;
    CoverFinder coverService;
    LibraryCare care;
    juce::ThreadPool network { 3 };

    SongTransitions songTransitions { audioEngine, playQueue, [this] (SongId id) { return songLibrary.songById (id); } };
    LoudnessLevelling levelling { songLibrary.database(), [this] (const Song& s)
                                  { return songLibrary.songsOfAlbum (s.album, AlbumOrder::owner (s)); } };
    PlaybackOptions options { settingsStore, audioEngine, playQueue, songTransitions, levelling };
    SongFileWriter fileWriter { songLibrary, artwork, audioEngine, [this] { return currentSong; } };
    juce::ListenerList<Listener> listeners;

    PlayerStatus status;
    SongId currentSong = 0;
    Waveform currentWaveform;
    PlayAccounting accounting;
    juce::int64 startedAt = 0; // Unix seconds: when the current play began
    LibraryHealthWatch healthWatch { songLibrary.database(), [this] (const DatabaseProblem& p) { libraryProblemFound (p); },
                                     [this] (const std::optional<WriteTrouble>& t) { libraryWritesChanged (t); } };

    // Services that follow playback as listeners; made before the saved
    // song is restored, so that they hear of it too.
    std::unique_ptr<CurrentLyrics> currentLyrics;
    std::unique_ptr<CoverFinderLink> coverLink;
    std::unique_ptr<LastFmLink> lastFmLink;

    JUCE_DECLARE_NON_COPYABLE (Player)
};
} // namespace zelvo
