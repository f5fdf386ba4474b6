/*
 * Publishes the player as an MPRIS2 media player on the D-Bus session bus and turns incoming bus
 * calls into Player calls. The constructor takes a bus name and registers the root and player
 * interfaces on one object. It then hooks the connection's file descriptor into the JUCE Linux
 * event loop, so serve() handles requests on the message thread. Property getters rebuild their
 * values from the player through Published::of on each read. The player and artwork-cache listener
 * callbacks run announceChanges(), which compares a fresh snapshot with the one kept in last and
 * signals only the properties that differ. If no session bus is reached, connection and object
 * stay null and later announcements return at once.
 */
#include "playback/MediaKeys.h"

#include "core/Log.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/AudioFileTypes.h"

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

namespace zelvo
{
namespace
{
const char* const rootInterface = "org.mpris.MediaPlayer2";
const char* const playerInterface = "org.mpris.MediaPlayer2.Player";
const char* const objectPath = "/org/mpris/MediaPlayer2";
const char* const wellKnownName = "org.mpris.MediaPlayer2.zelvo";
const char* const noTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// Bounds advertised as MinimumRate and MaximumRate and enforced by setRate().
constexpr double minimumRate = 0.5;
constexpr double maximumRate = 1.5;

using Metadata = std::map<std::string, sdbus::Variant>;

// Converts seconds to the bus's microsecond integers, rounding to nearest and clamping negatives
// to zero: 3.5 gives 3500000, -1.0 gives 0.
juce::int64 microseconds (double seconds)
{
    return (juce::int64) std::llround (juce::jmax (0.0, seconds) * 1.0e6);
}

// Renders the file as a URL string through juce::URL; used both for xesam:url and for the cover's
// mpris:artUrl.
std::string fileUrl (const juce::File& file)
{
    return juce::URL (file).toString (false).toStdString();
}

// Maps the queue's repeat mode to MPRIS LoopStatus text; off falls through to "None".
// setLoopStatus() does the reverse mapping.
const char* loopStatusOf (PlayQueue::Repeat mode)
{
    switch (mode)
    {
        case PlayQueue::Repeat::all: return "Playlist";
        case PlayQueue::Repeat::one: return "Track";
        case PlayQueue::Repeat::off: break;
    }
    return "None";
}

// What the library takes, as the desktop entry lists it.
std::vector<std::string> mimeTypes()
{
    // Built anew on every SupportedMimeTypes read, converting each juce::String to std::string.
    std::vector<std::string> types;
    for (const auto& type : AudioFileTypes::mimeTypes())
        types.push_back (type.toStdString());
    return types;
}
} // namespace

/** What the bus was last told, to announce only what changed. */
struct MediaKeys::Published
{
    // One of "Stopped", "Playing" or "Paused" as chosen by of(); compared as text in
    // announceChanges().
    std::string status;
    juce::String track; // every detail of the song, joined
    double volume = 0.0;
    bool shuffle = false;
    std::string loop;
    double rate = 1.0;
    // Capability flags; announceChanges() names each one separately when its value flips.
    bool canGoNext = false, canGoPrevious = false, canPlay = false, canPause = false, canSeek = false;

    // Snapshots the player into a Published and also fills details with the Metadata map; callers
    // that only want the snapshot pass a throwaway map.
    static Published of (Player& player, Metadata& details);
};

MediaKeys::Published MediaKeys::Published::of (Player& player, Metadata& details)
{
    Published p;
    const auto song = player.currentSongInfo();
    // No current song reads as stopped whatever isPlaying() says; otherwise isPlaying() picks
    // playing or paused.
    p.status = ! song ? "Stopped" : player.isPlaying() ? "Playing" : "Paused";
    p.volume = player.volume();
    p.shuffle = player.isShuffled();
    p.loop = loopStatusOf (player.repeatMode());
    p.rate = player.rate();
    const bool queued = ! player.queue().isEmpty();
    // Next and previous are offered whenever the queue has anything, play and pause also when a
    // song is loaded; seeking needs a song with a known positive length.
    p.canGoNext = p.canGoPrevious = queued;
    p.canPlay = p.canPause = song.has_value() || queued;
    p.canSeek = song.has_value() && player.length() > 0.0;

    // Cleared first so a reused map keeps no keys from a previous song, such as an album the new
    // song lacks.
    details.clear();
    if (! song)
    {
        // Without a song, Metadata carries only the reserved no-track path and track gets a fixed
        // text, so one empty state followed by another announces nothing.
        details["mpris:trackid"] = sdbus::ObjectPath (noTrack);
        p.track = "none";
        return p;
    }

    // The engine's length wins when known; before that the library's stored duration stands in, so
    // mpris:length is not zero.
    const double length = player.length() > 0.0 ? player.length() : song->duration;
    details["mpris:trackid"] = sdbus::ObjectPath (trackId (song->id));
    details["mpris:length"] = (int64_t) microseconds (length);
    details["xesam:title"] = song->title.toStdString();
    // Empty tags are left out of the map rather than sent as empty strings; artist fields go out
    // as one-element string arrays.
    if (song->artist.isNotEmpty())
        details["xesam:artist"] = std::vector<std::string> { song->artist.toStdString() };
    if (song->album.isNotEmpty())
        details["xesam:album"] = song->album.toStdString();
    if (song->albumArtist.isNotEmpty())
        details["xesam:albumArtist"] = std::vector<std::string> { song->albumArtist.toStdString() };
    if (song->trackNo > 0)
        details["xesam:trackNumber"] = (int32_t) song->trackNo;
    details["xesam:url"] = fileUrl (juce::File (song->path));

    // The cover as the artwork cache keeps it on disk; asking for it makes
    // the cache write it, and its change message brings it here.
    juce::String cover;
    // The returned image is discarded; the call is made for the cache's side effect. Until the
    // file exists, mpris:artUrl is absent and cover stays empty.
    player.artworkCache().get (song->id, song->path, ArtworkCache::Size::small);
    const auto file = ArtworkFiles::diskCache (player.artworkCache().artworkFolder(), song->id, (int) ArtworkCache::Size::small);
    if (file.existsAsFile())
    {
        cover = fileUrl (file);
        details["mpris:artUrl"] = cover.toStdString();
    }

    // Every published detail, the cover URL included, is joined into one string, so
    // announceChanges() detects any metadata change, such as the cover appearing later, with one
    // comparison.
    p.track = juce::StringArray { juce::String (song->id), juce::String (microseconds (length)), song->title, song->artist,
                                  song->album, song->albumArtist, juce::String (song->trackNo), song->path, cover }
                  .joinIntoString ("\n");
    return p;
}

//==============================================================================
void MediaKeys::press (Player& player, Key key)
{
    // Maps each key onto one Player call; the constructor's default onKey routes here.
    switch (key)
    {
        case Key::playPause: player.togglePlay(); break;
        case Key::next: player.next(); break;
        case Key::previous: player.previous(); break;
        case Key::stop: player.stop(); break;
    }
}

std::string MediaKeys::trackId (juce::int64 songId)
{
    // The song id becomes the last path element, e.g. id 42 gives "/org/zelvo/Track/42";
    // setPosition() compares against this exact string.
    return "/org/zelvo/Track/" + std::to_string (songId);
}

MediaKeys::MediaKeys (Player& p) : player (p), last (std::make_unique<Published>())
{
    // Set first so the key methods registered below have a default target; replacing onKey diverts
    // the PlayPause, Next, Previous and Stop bus methods.
    onKey = [this] (Key key) { press (player, key); };

    try
    {
        connection = sdbus::createSessionBusConnection();
        try
        {
            // requestName throws when the name is taken; the fallback appends ".instance" and the
            // process id, and if that request fails too the outer catch abandons publishing.
            connection->requestName (wellKnownName);
            name = wellKnownName;
        }
        catch (const sdbus::Error&)
        {
            // Another copy has the name; players that share one take an instance name.
            name = std::string (wellKnownName) + ".instance" + std::to_string (::getpid());
            connection->requestName (name);
        }

        // Every handler is registered before finishRegistration() makes the object available on
        // the bus.
        object = sdbus::createObject (*connection, objectPath);
        registerRootInterface();
        registerPlayerInterface();
        object->finishRegistration();

        // The message loop watches the connection's poll descriptor, so serve() and every handler
        // it runs execute on the message thread; watchedFd is kept for unregistering in the
        // destructor.
        watchedFd = connection->getEventLoopPollData().fd;
        juce::LinuxEventLoop::registerFdCallback (watchedFd, [this] (int) { serve(); });
    }
    catch (const sdbus::Error& e)
    {
        // No session bus (a bare console, a service): nothing to publish to.
        Log::debug ("media keys", juce::String ("Not on the session bus: ") + e.what());
        // The object goes before its connection; an empty name then tells busName() callers that
        // nothing was published.
        object.reset();
        connection.reset();
        name.clear();
        return;
    }

    // The baseline snapshot is taken before listeners are added, so the first announcement reports
    // only what changes afterwards.
    Metadata unused;
    *last = Published::of (player, unused);

    player.addListener (this);
    player.artworkCache().addChangeListener (this);
    Log::info ("media keys", "Published on the session bus as " + juce::String (name));

    // Requests may have come in with the name.
    serve();
}

MediaKeys::~MediaKeys()
{
    // Construction failed, so nothing was registered and there is nothing to undo.
    if (connection == nullptr)
        return;

    // Listeners and the fd callback are removed first so no announcement or serve() runs during
    // teardown; the object is destroyed before the name is released, the connection afterwards
    // with its member.
    player.artworkCache().removeChangeListener (this);
    player.removeListener (this);
    juce::LinuxEventLoop::unregisterFdCallback (watchedFd);
    object.reset();
    try
    {
        // Failure to release the name is swallowed so the destructor does not throw.
        connection->releaseName (name);
    }
    catch (const sdbus::Error&)
    {
    }
}

void MediaKeys::serve()
{
    // One wake-up may bring several messages; sd-bus may also hold some it
    // has read already, which the socket would not signal again.
    try
    {
        // processPendingRequest() returns false once nothing is waiting; the cap of 256 keeps a
        // flood of messages from holding the message thread in one callback.
        for (int handled = 0; handled < 256 && connection->processPendingRequest(); ++handled)
        {
        }
    }
    catch (const sdbus::Error& e)
    {
        // Only logged; the fd callback stays registered, so the next wake-up tries again.
        Log::warning ("media keys", juce::String ("Session bus failed: ") + e.what());
    }
}

void MediaKeys::registerRootInterface()
{
    // Raise and Quit reach the host only through onRaise and onQuit; left unset, they reply and do
    // nothing.
    object->registerMethod ("Raise").onInterface (rootInterface).implementedAs ([this] {
        if (onRaise != nullptr)
            onRaise();
    });
    object->registerMethod ("Quit").onInterface (rootInterface).implementedAs ([this] {
        // After the reply has gone out.
        juce::MessageManager::callAsync ([quit = onQuit] {
            if (quit != nullptr)
                quit();
        });
    });
    // Fixed capabilities and identity; SupportedUriSchemes matches openUri(), which accepts only
    // local files.
    object->registerProperty ("CanQuit").onInterface (rootInterface).withGetter ([] { return true; });
    object->registerProperty ("CanRaise").onInterface (rootInterface).withGetter ([] { return true; });
    object->registerProperty ("HasTrackList").onInterface (rootInterface).withGetter ([] { return false; });
    object->registerProperty ("Identity").onInterface (rootInterface).withGetter ([] { return std::string ("ZELVO"); });
    object->registerProperty ("DesktopEntry").onInterface (rootInterface).withGetter ([] { return std::string ("zelvo"); });
    object->registerProperty ("SupportedUriSchemes").onInterface (rootInterface).withGetter ([] { return std::vector<std::string> { "file" }; });
    object->registerProperty ("SupportedMimeTypes").onInterface (rootInterface).withGetter ([] { return mimeTypes(); });
}

void MediaKeys::registerPlayerInterface()
{
    // Builds one handler per key that calls through onKey at call time, so a later change of onKey
    // takes effect without registering again.
    auto key = [this] (Key k) {
        return [this, k] {
            if (onKey != nullptr)
                onKey (k);
        };
    };
    object->registerMethod ("PlayPause").onInterface (playerInterface).implementedAs (key (Key::playPause));
    object->registerMethod ("Next").onInterface (playerInterface).implementedAs (key (Key::next));
    object->registerMethod ("Previous").onInterface (playerInterface).implementedAs (key (Key::previous));
    object->registerMethod ("Stop").onInterface (playerInterface).implementedAs (key (Key::stop));
    // Play and Pause check isPlaying() first, so repeating them changes nothing; the player offers
    // only toggle and stop.
    object->registerMethod ("Play").onInterface (playerInterface).implementedAs ([this] {
        if (! player.isPlaying())
            player.togglePlay();
    });
    object->registerMethod ("Pause").onInterface (playerInterface).implementedAs ([this] {
        if (player.isPlaying())
            player.stop();
    });
    // Offsets and positions arrive in microseconds; seekBy() and setPosition() convert them to
    // seconds.
    object->registerMethod ("Seek").onInterface (playerInterface).withInputParamNames ("Offset")
        .implementedAs ([this] (int64_t offset) { seekBy (offset); });
    object->registerMethod ("SetPosition").onInterface (playerInterface).withInputParamNames ("TrackId", "Position")
        .implementedAs ([this] (sdbus::ObjectPath track, int64_t position) { setPosition (track, position); });
    object->registerMethod ("OpenUri").onInterface (playerInterface).withInputParamNames ("Uri")
        .implementedAs ([this] (std::string uri) { openUri (uri); });
    // Emitted from seeked(); Position is never among the properties announceChanges() names.
    object->registerSignal ("Seeked").onInterface (playerInterface).withParameters<int64_t> ("Position");

    // Read live: a caller may ask between a change and its announcement.
    auto now = [this] {
        Metadata unused;
        return Published::of (player, unused);
    };
    object->registerProperty ("PlaybackStatus").onInterface (playerInterface).withGetter ([now] { return now().status; });
    object->registerProperty ("LoopStatus").onInterface (playerInterface)
        .withGetter ([this] { return std::string (loopStatusOf (player.repeatMode())); })
        .withSetter ([this] (const std::string& status) { setLoopStatus (status); });
    object->registerProperty ("Rate").onInterface (playerInterface)
        .withGetter ([this] { return player.rate(); })
        .withSetter ([this] (const double& rate) { setRate (rate); });
    object->registerProperty ("Shuffle").onInterface (playerInterface)
        .withGetter ([this] { return player.isShuffled(); })
        .withSetter ([this] (const bool& on) { player.setShuffle (on); });
    // Fills a fresh map on each read, which also asks the artwork cache for the cover.
    object->registerProperty ("Metadata").onInterface (playerInterface).withGetter ([this] {
        Metadata details;
        Published::of (player, details);
        return details;
    });
    object->registerProperty ("Volume").onInterface (playerInterface)
        .withGetter ([this] { return player.volume(); })
        .withSetter ([this] (const double& volume) { player.setVolume (juce::jlimit (0.0, 1.0, volume)); });
    object->registerProperty ("Position").onInterface (playerInterface)
        .withGetter ([this] { return (int64_t) microseconds (player.position()); });
    object->registerProperty ("MinimumRate").onInterface (playerInterface).withGetter ([] { return minimumRate; });
    object->registerProperty ("MaximumRate").onInterface (playerInterface).withGetter ([] { return maximumRate; });
    object->registerProperty ("CanGoNext").onInterface (playerInterface).withGetter ([now] { return now().canGoNext; });
    object->registerProperty ("CanGoPrevious").onInterface (playerInterface).withGetter ([now] { return now().canGoPrevious; });
    object->registerProperty ("CanPlay").onInterface (playerInterface).withGetter ([now] { return now().canPlay; });
    object->registerProperty ("CanPause").onInterface (playerInterface).withGetter ([now] { return now().canPause; });
    object->registerProperty ("CanSeek").onInterface (playerInterface).withGetter ([now] { return now().canSeek; });
    object->registerProperty ("CanControl").onInterface (playerInterface).withGetter ([] { return true; });
}

void MediaKeys::seekBy (juce::int64 offsetMicroseconds)
{
    // No seeking without a song and a known length.
    if (! player.currentSongInfo() || player.length() <= 0.0)
        return;

    // Example: at 100 s an offset of -5000000 targets 95 s; a target before 0 seeks to 0, and one
    // at or past the length moves to the next song.
    const double target = player.position() + (double) offsetMicroseconds / 1.0e6;
    if (target >= player.length())
        player.next(); // past the end: as if the song had ended
    else
        player.seek (juce::jmax (0.0, target));
}

void MediaKeys::setPosition (const std::string& track, juce::int64 positionMicroseconds)
{
    // Only for the song the caller means; a stale request is ignored.
    const auto song = player.currentSongInfo();
    // track must equal trackId() of the current song, so a request for a song that has since
    // changed does nothing; negative positions are ignored too.
    if (! song || track != trackId (song->id) || positionMicroseconds < 0)
        return;

    const double target = (double) positionMicroseconds / 1.0e6;
    // A target past the end is dropped, not clamped.
    if (target <= player.length())
        player.seek (target);
}

void MediaKeys::setLoopStatus (const std::string& status)
{
    PlayQueue::Repeat wanted;
    // Anything but the three MPRIS words is rejected with InvalidArgs, which the bus returns to
    // the caller.
    if (status == "None")
        wanted = PlayQueue::Repeat::off;
    else if (status == "Playlist")
        wanted = PlayQueue::Repeat::all;
    else if (status == "Track")
        wanted = PlayQueue::Repeat::one;
    else
        throw sdbus::Error ("org.freedesktop.DBus.Error.InvalidArgs", "LoopStatus is None, Track or Playlist");

    // The player only offers cycleRepeat(), so it is stepped until the wanted mode shows; the
    // limit of three steps ends the loop even if that mode never appears.
    for (int i = 0; i < 3 && player.repeatMode() != wanted; ++i)
        player.cycleRepeat();
}

void MediaKeys::setRate (double rate)
{
    // A rate of 0 means "pause"; the rest is kept to what the player can do.
    if (rate <= 0.0)
    {
        if (player.isPlaying())
            player.stop();
        return;
    }
    // Example: 2.0 is stored as 1.5, 0.2 as 0.5.
    player.setRate (juce::jlimit (minimumRate, maximumRate, rate));
}

void MediaKeys::openUri (const std::string& uri)
{
    // Only URLs juce::URL treats as local files are accepted, others get NotSupported; a file that
    // does not exist gets InvalidArgs.
    const juce::URL url (juce::String::fromUTF8 (uri.c_str()));
    if (! url.isLocalFile())
        throw sdbus::Error ("org.freedesktop.DBus.Error.NotSupported", "Only file:// addresses can be opened");

    const auto file = url.getLocalFile();
    if (! file.existsAsFile())
        throw sdbus::Error ("org.freedesktop.DBus.Error.InvalidArgs", "No such file");
    player.openFiles ({ file.getFullPathName() });
}

// Each of these may change what is published; announceChanges() tells
// followers only of what differs from what they were told last.
void MediaKeys::changeListenerCallback (juce::ChangeBroadcaster*) { announceChanges(); }
void MediaKeys::songChanged (const Song&, bool) { announceChanges(); }
void MediaKeys::songCleared() { announceChanges(); }
void MediaKeys::playStateChanged (bool) { announceChanges(); }
void MediaKeys::playResumed (const Song&) { announceChanges(); }
void MediaKeys::queueChanged() { announceChanges(); }
void MediaKeys::optionsChanged() { announceChanges(); }
void MediaKeys::libraryChanged() { announceChanges(); }

void MediaKeys::seeked (double seconds)
{
    // Nothing to signal when not on the bus.
    if (object == nullptr)
        return;
    try
    {
        // Converted with microseconds(), so a negative report goes out as 0.
        object->emitSignal ("Seeked").onInterface (playerInterface).withArguments ((int64_t) microseconds (seconds));
    }
    catch (const sdbus::Error& e)
    {
        Log::warning ("media keys", juce::String ("Couldn't announce a seek: ") + e.what());
    }
}

void MediaKeys::announceChanges()
{
    if (object == nullptr)
        return;

    Metadata unused;
    // The metadata map is not needed here; the track string in the snapshot stands for it.
    const auto now = Published::of (player, unused);
    std::vector<std::string> changed;
    auto note = [&] (bool differs, const char* property) {
        if (differs)
            changed.push_back (property);
    };
    note (now.status != last->status, "PlaybackStatus");
    note (now.track != last->track, "Metadata");
    // Compared exactly, so any volume change, however small, is announced.
    note (now.volume != last->volume, "Volume");
    note (now.shuffle != last->shuffle, "Shuffle");
    note (now.loop != last->loop, "LoopStatus");
    note (now.rate != last->rate, "Rate");
    note (now.canGoNext != last->canGoNext, "CanGoNext");
    note (now.canGoPrevious != last->canGoPrevious, "CanGoPrevious");
    note (now.canPlay != last->canPlay, "CanPlay");
    note (now.canPause != last->canPause, "CanPause");
    note (now.canSeek != last->canSeek, "CanSeek");
    *last = now;

    // last was already replaced, so a failed emission below is not retried on the next change.
    if (changed.empty())
        return;
    try
    {
        // Only names are passed; sd-bus reads the current values through the registered getters.
        object->emitPropertiesChangedSignal (playerInterface, changed);
    }
    catch (const sdbus::Error& e)
    {
        Log::warning ("media keys", juce::String ("Couldn't announce a change: ") + e.what());
    }
}
} // namespace zelvo
