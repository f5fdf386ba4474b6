#pragma once

#include "analysis/AnalysisQueue.h"
#include "app/Settings.h"
#include "library/Library.h"
#include "metadata/ArtworkCache.h"
#include "metadata/LibraryScanner.h"
#include "metadata/Tags.h"
#include "playback/AudioEngine.h"
#include "playback/PlayAccounting.h"
#include "playback/PlayQueue.h"
#include "playback/Waveform.h"

#include <juce_events/juce_events.h>

#include <optional>
#include <vector>

namespace zelvo
{
/** What writing a song's tags does to the pictures in its file. */
struct PictureChange
{
    enum class Action
    {
        keep,    // nothing is written
        replace, // the picture replaces every embedded picture
        remove   // every embedded picture is removed
    };

    Action action = Action::keep;
    EmbeddedPicture picture;

    static PictureChange keep() { return {}; }
    static PictureChange replaceWith (EmbeddedPicture newPicture) { return { Action::replace, std::move (newPicture) }; }
    static PictureChange removeAll() { return { Action::remove, {} }; }
};

/** The hub of the running program. Owns the library, the settings, the audio
    engine, the play queue, the artwork cache, the library scanner and the
    analysis queue; wires them together; decides when a play or a skip
    counts; restores the player's state at start and saves it at exit; and
    keeps the one-line status the user sees. Every page talks to the player
    and reaches the library, settings and services through it.

    Message thread only. Broadcasts a change after every state change,
    including every change of its queue. */
class Player : public juce::ChangeBroadcaster,
               private juce::ChangeListener,
               private juce::Timer
{
public:
    using SongId = juce::int64;

    /** Opens the library in the data folder, restores the saved state (the
        saved song is loaded paused at its position), starts the background
        threads and the first library scan. */
    Player();

    /** Settles the current song's skip, saves the queue, position and
        device, and stops every thread the player owns. */
    ~Player() override;

    //==============================================================================
    // What the player owns
    Library& library() noexcept { return songLibrary; }
    Settings& settings() noexcept { return settingsStore; }
    AudioEngine& engine() noexcept { return audioEngine; }
    PlayQueue& queue() noexcept { return playQueue; }
    ArtworkCache& artworkCache() noexcept { return artwork; }
    LibraryScanner& scanner() noexcept { return libraryScanner; }
    AnalysisQueue& analysisQueue() noexcept { return analysis; }
    /** Where the cover picker and the CD import page run their network jobs. */
    juce::ThreadPool& networkPool() noexcept { return network; }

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
    void seek (double seconds) { audioEngine.seek (seconds); }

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

    //==============================================================================
    // Changes to the library and its files. A file being played is released
    // while it is written and resumes where it was.
    /** Removes songs from the queue and the library; when the current song is
        among them, the queue's next song is loaded (and plays if it was playing). */
    void removeSongs (const std::vector<SongId>& ids);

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
    /** The current song's library record, or null. */
    const Song* currentSongInfo() const { return songLibrary.songById (currentSong); }
    double position() const { return audioEngine.position(); }
    double length() const noexcept { return audioEngine.length(); }
    bool isPlaying() const noexcept { return audioEngine.isPlaying(); }
    double volume() const noexcept { return audioEngine.getGain(); }
    bool isMuted() const noexcept { return audioEngine.isMuted(); }
    double rate() const noexcept;
    bool isKeylockOn() const noexcept;
    bool isEqEnabled() const noexcept;
    float eqGain (int band) const noexcept;
    bool isShuffled() const noexcept { return playQueue.isShuffled(); }
    int repeatMode() const noexcept { return playQueue.repeatMode(); }

    /** The one-line status for the navigation bar and the settings page. */
    const juce::String& statusMessage() const noexcept { return status; }
    /** For work that reports in the same line (CD import); sends a change. */
    void setStatusMessage (const juce::String& text);

    /** The current song's outline; empty until it has been made. */
    const Waveform& waveform() const noexcept { return currentWaveform; }

    /** Listening time and state of the current song's play. */
    const PlayAccounting& playAccounting() const noexcept { return accounting; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void readSavedSettings();
    void wireCallbacks();
    void songFinished();
    void scanReported (bool finished);
    void settleSkip();
    void beginListening (const Song& song, double startSeconds);
    /** The current song starts over from its beginning as a new play. */
    void beginReplay();
    double songDuration (const Song& song) const;

    /** Releases the file if it is the playing one, runs the write, and loads
        it again where it was. */
    template <typename Write>
    auto writeReleasing (SongId id, const juce::File& file, Write&& write);

    Library songLibrary;
    Settings settingsStore;
    AudioEngine audioEngine;
    PlayQueue playQueue;
    ArtworkCache artwork;
    LibraryScanner libraryScanner;
    AnalysisQueue analysis;
    // The Last.fm and LRCLIB clients and the cover finder are members here,
    // in this order, once they exist.
    juce::ThreadPool network { 3 };

    juce::String status;
    SongId currentSong = 0;
    Waveform currentWaveform;
    // The current song's lyrics and their two lookup flags go here.
    PlayAccounting accounting;
    juce::int64 startedAt = 0; // Unix seconds: when the current play began
    // The media keys are created last, once they exist.

    JUCE_DECLARE_NON_COPYABLE (Player)
};
} // namespace zelvo
