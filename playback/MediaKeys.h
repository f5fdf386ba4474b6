#pragma once

#include "playback/Player.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace sdbus
{
class IConnection;
class IObject;
}

namespace zelvo
{
/** ZELVO on the desktop's session bus as an MPRIS2 media player, so that the
    keyboard's media keys, desktop media widgets and `playerctl` control it:
    play, pause, next, previous, stop, seek, volume, shuffle, repeat and
    speed, with the current song's details and cover. Every change of what
    it publishes is announced as it happens.

    The bus is served on the message thread (its socket is watched by the
    message loop), so every call reaches the player there. Without a session
    bus it does nothing. */
class MediaKeys : private juce::ChangeListener,
                  private Player::Listener
{
public:
    /** The keys every keyboard has; the value is the key's number. */
    enum class Key
    {
        playPause = 0,
        next = 1,
        previous = 2,
        stop = 3, // pauses; the song stays where it is
    };

    /** What a key does to the player. */
    static void press (Player& player, Key key);

    /** Publishes the player on the session bus, if there is one. */
    explicit MediaKeys (Player& player);
    ~MediaKeys() override;

    /** Where the four keys go; by default to the player, as press() says. */
    std::function<void (Key)> onKey;

    /** Asked to show the program's window, or to quit. */
    std::function<void()> onRaise;
    std::function<void()> onQuit;

    /** The name taken on the bus; empty when nothing is published. */
    const std::string& busName() const noexcept { return name; }

    /** The object path that names a song in the published details. */
    static std::string trackId (juce::int64 songId);

private:
    struct Published;

    void registerRootInterface();
    void registerPlayerInterface();
    void serve();
    void announceChanges();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void seeked (double seconds) override;
    void songChanged (const Song& song, bool autoplay) override;
    void songCleared() override;
    void playStateChanged (bool playing) override;
    void playResumed (const Song& song) override;
    void queueChanged() override;
    void optionsChanged() override;
    void libraryChanged() override;

    void seekBy (juce::int64 offsetMicroseconds);
    void setPosition (const std::string& track, juce::int64 positionMicroseconds);
    void setLoopStatus (const std::string& status);
    void setRate (double rate);
    void openUri (const std::string& uri);

    Player& player;
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::unique_ptr<Published> last;
    std::string name;
    int watchedFd = -1;

    JUCE_DECLARE_NON_COPYABLE (MediaKeys)
};
} // namespace zelvo
