/*
 * Runs the Last.fm client. Credentials are read each time a call is made and copied into the job,
 * which then runs on the pool. Results come back through LivenessFlag::post, so a callback is
 * dropped once this object is gone. Finished plays go first into the ScrobbleQueue, and flush jobs
 * send them oldest first, up to scrobblesPerFlush at a time. A flush is queued at construction
 * when logged in and after every scrobble. The shared secret and the session key come from
 * LastFmSecrets, which is backed by the keyring.
 */
#include "online/LastFm.h"

#include "core/Log.h"
#include "online/JsonReply.h"
#include "online/LastFmCall.h"
#include "online/LastFmReplies.h"

namespace zelvo
{
namespace
{
// The service is down or the session is not usable now: keep the rest for later.
bool meansTryLater (int error)
{
    // Only these three codes keep an entry queued; every other nonzero code is treated as final.
    return error == 9 || error == 11 || error == 16;
}

juce::int64 wholeSeconds (double seconds)
{
    // Truncates toward zero: 215.9 gives 215, and zero, negative or NaN lengths give 0.
    return seconds > 0.0 ? (juce::int64) seconds : 0;
}
} // namespace

LastFm::LastFm (const juce::File& databaseFile, Settings& s) : settings (s), queue (databaseFile)
{
    settings.addListener (this);
    // Plays left in the database queue go out as soon as the client starts while logged in.
    if (isLoggedIn())
        queueFlush();
}

LastFm::~LastFm()
{
    // Clearing the flag first drops every callback that a job still posts. The pool is stopped
    // here, before any member is destroyed, which the flush job's use of queue depends on.
    alive.clear();
    settings.removeListener (this);
    pool.stop();
}

LastFm::Credentials LastFm::credentials() const
{
    // Without an API key nothing can be sent, and the keyring is left alone.
    const auto apiKey = settings.get (settingKeys::lastfmApiKey).trim();
    if (apiKey.isEmpty())
        return {};
    return { apiKey, secrets.secret(), secrets.sessionKey() };
}

bool LastFm::hasApiCredentials() const
{
    const auto c = credentials();
    // An API key and a shared secret are enough for similarTracks; isLoggedIn also needs the
    // session key.
    return c.apiKey.isNotEmpty() && c.secret.isNotEmpty();
}

bool LastFm::isLoggedIn() const
{
    const auto c = credentials();
    return c.apiKey.isNotEmpty() && c.secret.isNotEmpty() && c.sessionKey.isNotEmpty();
}

juce::String LastFm::userName() const
{
    return settings.get (settingKeys::lastfmUser);
}

void LastFm::setSharedSecret (const juce::String& secret)
{
    secrets.setSecret (secret);
}

void LastFm::settingChanged (const juce::String& key)
{
    // The secrets never stay in the settings table, whoever wrote them there.
    if (key == settingKeys::lastfmSecret.name || key == settingKeys::lastfmSession.name)
        secrets.takeOverFromSettings();
}

void LastFm::login (const juce::String& user, const juce::String& password,
                    std::function<void (bool, const juce::String&)> callback)
{
    const auto c = credentials();
    // The credentials, user name and password are copied into the job, so later setting changes do
    // not affect a login already queued. The job itself touches neither secrets nor settings.
    pool.add ([this, flag = alive.share(), c, user, password, callback = std::move (callback)] (const auto& shouldStop)
              {
                  const auto reply = LastFmCall ("auth.getMobileSession", c.apiKey)
                                         .with ("username", user)
                                         .with ("password", password)
                                         .post (c.secret, shouldStop);
                  const auto session = jsonReply::object (reply, "session");
                  const auto key = jsonReply::text (session, "key");
                  const auto name = jsonReply::text (session, "name");
                  const auto message = jsonReply::text (reply, "message");

                  // The outcome is applied only while this object lives: the session key goes to
                  // secrets, and the name Last.fm returned goes to the settings.
                  LivenessFlag::post (flag, [this, key, name, message, callback]
                                      {
                                          if (key.isNotEmpty())
                                          {
                                              secrets.setSessionKey (key);
                                              settings.set (settingKeys::lastfmUser, name);
                                              Log::info ("lastfm", "Logged in");
                                              callback (true, "Logged in as " + name);
                                          }
                                          else
                                          {
                                              // A reply without a message, including no reply at
                                              // all, gives the fallback text.
                                              callback (false, message.isNotEmpty() ? message : juce::String ("Couldn't reach Last.fm"));
                                          }
                                      });
              });
}

void LastFm::logout()
{
    secrets.clearSessionKey();
    // Any session copy left in the settings is removed as well, together with the user name.
    settings.remove (settingKeys::lastfmSession);
    settings.remove (settingKeys::lastfmUser);
    queue.clear();
}

void LastFm::nowPlaying (const Song& song)
{
    if (! isLoggedIn() || ! settings.getBool (settingKeys::lastfmNowPlaying) || song.artist.isEmpty())
        return;

    const auto call = LastFmCall ("track.updateNowPlaying", credentials().apiKey)
                          .with ("artist", song.artist)
                          .with ("track", song.title)
                          .with ("sk", credentials().sessionKey)
                          .with ("duration", juce::String (wholeSeconds (song.duration)))
                          .withIfNotEmpty ("album", song.album)
                          .withIfNotEmpty ("albumArtist", song.albumArtist);
    // The reply is ignored. The job captures only the built call and the secret, not this object.
    pool.add ([call, secret = credentials().secret] (const auto& shouldStop) { call.post (secret, shouldStop); });
}

void LastFm::scrobble (const Song& song, juce::int64 startedAt)
{
    if (! isLoggedIn() || ! settings.getBool (settingKeys::lastfmScrobble) || song.artist.isEmpty())
        return;

    // The play is queued before any send, so it survives a failed request or a closed program.
    ScrobbleQueue::Entry entry;
    entry.artist = song.artist;
    entry.track = song.title;
    entry.album = song.album;
    entry.albumArtist = song.albumArtist;
    entry.duration = wholeSeconds (song.duration);
    entry.timestamp = startedAt;
    // Even when queuing fails, a flush still goes out for the plays already waiting.
    if (! queue.add (entry))
        Log::warning ("lastfm", "A play could not be queued for scrobbling");
    queueFlush();
}

void LastFm::queueFlush()
{
    // The credentials are taken when the flush is queued, and the job keeps that copy.
    pool.add ([this, c = credentials()] (const auto& shouldStop)
              {
                  // The queue lives as long as the pool: the pool stops first.
                  for (const auto& entry : queue.oldest (scrobblesPerFlush))
                  {
                      // A stop request ends the flush between entries, and what is left stays
                      // queued.
                      if (shouldStop())
                          return;

                      const auto reply = LastFmCall ("track.scrobble", c.apiKey)
                                             .with ("sk", c.sessionKey)
                                             .with ("artist", entry.artist)
                                             .with ("track", entry.track)
                                             .with ("timestamp", juce::String (entry.timestamp))
                                             .with ("duration", juce::String (entry.duration))
                                             .withIfNotEmpty ("album", entry.album)
                                             .withIfNotEmpty ("albumArtist", entry.albumArtist)
                                             .post (c.secret, shouldStop);
                      // No reply at all, or a try-later code, ends the flush with this entry and
                      // the rest still queued. They are sent by the next flush, which comes with
                      // the next scrobble or start.
                      if (reply.isVoid() || meansTryLater (lastFmReplies::errorCode (reply)))
                          return;

                      if (const auto error = lastFmReplies::errorCode (reply); error != 0)
                          Log::info ("lastfm", "Last.fm refused a scrobble (error " + juce::String (error) + "); it was dropped");
                      // Accepted plays and plays refused for good both leave the queue, so a
                      // refused play is never retried.
                      queue.remove (entry.id);
                  }
              });
}

void LastFm::similarTracks (const juce::String& artist, const juce::String& title,
                            std::function<void (const std::vector<SimilarTrack>&)> callback)
{
    if (! hasApiCredentials())
    {
        // Without an API key and secret, the callback runs at once, synchronously, with an empty
        // list.
        callback ({});
        return;
    }

    // At most twenty similar tracks, with autocorrection asked for; the call is sent with get,
    // which takes no secret.
    const auto call = LastFmCall ("track.getSimilar", credentials().apiKey)
                          .with ("artist", artist)
                          .with ("track", title)
                          .with ("limit", "20")
                          .with ("autocorrect", "1");
    pool.add ([flag = alive.share(), call, callback = std::move (callback)] (const auto& shouldStop)
              {
                  const auto tracks = lastFmReplies::readSimilarTracks (call.get (shouldStop));
                  // The callback gets whatever readSimilarTracks makes of the reply, and only
                  // while this object lives.
                  LivenessFlag::post (flag, [tracks, callback] { callback (tracks); });
              });
}

} // namespace zelvo
