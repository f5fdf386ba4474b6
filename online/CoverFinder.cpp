/*
 * Runs the online cover lookup on its own thread. run alternates between queued interface jobs and
 * one step of the library walk at a time. lookUpNext takes the next song from online_covers,
 * prefers a folder image, and otherwise stores the top search candidate when it is exact.
 * storeCover writes the file first and then the database record, and deletes the file if the
 * record fails. Results reach the message thread through LivenessFlag::post. The thread alone owns
 * db and pauseUntil; the flags and cursor are atomics that other threads set and then notify.
 */
#include "online/CoverFinder.h"

#include "core/Log.h"
#include "core/ThreadStop.h"
#include "library/Database.h"
#include "library/OnlineCoversTable.h"
#include "library/SongsTable.h"
#include "metadata/ArtworkCache.h"
#include "metadata/ArtworkLoading.h"
#include "online/CoverSearch.h"
#include "online/ImageDownload.h"

namespace zelvo
{
namespace
{
// Passed to nextToLookUp as a cutoff of now minus 60 days.
constexpr juce::int64 retryNoneAfterMs = 5184000000LL; // 60 days
constexpr juce::int64 stepSpacingMs = 4000;
constexpr juce::int64 pauseAfterFailureMs = 600000; // 10 minutes
constexpr int jobCheckMs = 1000;
constexpr int longestWaitMs = 60000;
constexpr int storeTimeoutMs = 15000;
constexpr int thumbnailTimeoutMs = 8000;
constexpr int stopTimeoutMs = 20000;

juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

/** Writes the bytes in place of the file through a temporary one, so that a
    failed write never leaves half a cover behind. */
bool writeReplacing (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    // The temporary file sits beside the target; overwriteTargetFileWithTemporary moves it over
    // the target, so readers see either the old cover or the whole new one.
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (bytes.getData(), bytes.getSize()))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

CoverFinder::CoverFinder (const juce::File& database, const juce::File& artwork)
    : juce::Thread ("Cover lookup"), databaseFile (database), artworkFolder (artwork)
{
}

CoverFinder::~CoverFinder()
{
    // The flag is cleared before waiting for the thread, so it already reads as gone while the
    // thread finishes.
    alive.clear();
    ThreadStop::stopAndWait (*this, stopTimeoutMs);
}

void CoverFinder::start()
{
    startThread (juce::Thread::Priority::low);
}

void CoverFinder::setEnabled (bool on)
{
    enabled.store (on);
    // notify wakes the thread from wait, so the change is acted on without waiting out a timeout.
    notify();
}

void CoverFinder::setRestart()
{
    restart.store (true);
    notify();
}

void CoverFinder::setActive()
{
    active.store (true);
    notify();
}

void CoverFinder::queue (std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (jobsLock);
        jobs.push_back (std::move (job));
    }
    notify();
}

bool CoverFinder::runOneJob()
{
    std::function<void()> job;
    {
        const std::lock_guard<std::mutex> guard (jobsLock);
        if (jobs.empty())
            return false;
        // The job is taken out under the lock but run outside it. This lets the interface queue
        // more jobs while a slow download runs.
        job = std::move (jobs.front());
        jobs.pop_front();
    }
    job();
    return true;
}

void CoverFinder::searchFor (const juce::String& artist, const juce::String& title, double lengthSeconds,
                             std::function<void (const CoverSearchResult&)> callback)
{
    queue ([this, artist, title, lengthSeconds, callback = std::move (callback)]
           {
               const auto result = coverSearch::search (artist, title, lengthSeconds, [this] { return stopping(); });
               LivenessFlag::post (alive.share(), [callback, result] { callback (result); });
           });
}

void CoverFinder::useCandidate (juce::int64 songId, const CoverCandidate& candidate, LivenessFlag::Shared requester,
                                std::function<void (const juce::MemoryBlock&)> callback)
{
    queue ([this, songId, candidate, requester = std::move (requester), callback = std::move (callback)]
           {
               // A requester that has gone drops the job: no download, and no callback.
               if (requester == nullptr || ! requester->load())
                   return;

               juce::MemoryBlock bytes;
               const bool stored = storeCover (songId, candidate, true, bytes);
               LivenessFlag::post (alive.share(), [this, songId, stored, bytes, callback]
                                   {
                                       if (stored && onCoverStored)
                                           onCoverStored (songId);
                                       // A failure hands the callback an empty block.
                                       callback (stored ? bytes : juce::MemoryBlock());
                                   });
           });
}

juce::MemoryBlock CoverFinder::downloadThumbnail (const juce::String& address, const std::function<bool()>& shouldStop)
{
    // Both cover services take the same User-Agent line.
    return downloadImage (address, WebService::deezer, RetryPolicy::coverSearch (thumbnailTimeoutMs), shouldStop);
}

bool CoverFinder::storeCover (juce::int64 songId, const CoverCandidate& candidate, bool chosen, juce::MemoryBlock& bytes)
{
    bytes = coverSearch::downloadCover (candidate, storeTimeoutMs, [this] { return stopping(); });
    if (bytes.isEmpty())
        return false;

    // Chosen and found covers go to separate files.
    const auto file = chosen ? ArtworkFiles::chosenOnline (artworkFolder, songId) : ArtworkFiles::foundOnline (artworkFolder, songId);
    if (! writeReplacing (file, bytes))
    {
        Log::warning ("covers", "A cover found online could not be written to the artwork folder");
        return false;
    }

    OnlineCoversTable table (*db);
    if (! table.storeCover (songId, chosen ? "chosen" : "found", candidate.service, candidate.imageUrl, nowMs()))
    {
        // The file is removed when its record cannot be written, so no cover file is left without
        // a row.
        file.deleteFile();
        return false;
    }
    return true;
}

CoverFinder::Outcome CoverFinder::lookUpNext()
{
    OnlineCoversTable table (*db);
    const auto song = table.nextToLookUp (cursor.load(), nowMs() - retryNoneAfterMs);
    if (! song)
        return Outcome::noneLeft;

    // A cover image put beside the music since the last scan is the song's cover.
    if (ArtworkCache::findFolderImage (juce::File (song->path).getParentDirectory()).existsAsFile())
    {
        if (SongsTable (*db).setArtworkSource (song->id, ArtworkSource::folderImage))
        {
            cursor.store (song->id);
            LivenessFlag::post (alive.share(), [this, id = song->id] { if (onCoverStored) onCoverStored (id); });
        }
        return Outcome::nextNow;
    }

    const auto result = coverSearch::search (song->artist, song->title, song->duration, [this] { return stopping(); });
    // A stop during the search reports failure, so nothing half-known is recorded.
    if (stopping())
        return Outcome::failed;

    // Candidates come best first; only the top one is stored, and only when it is exact.
    if (! result.candidates.empty() && result.candidates.front().exact)
    {
        juce::MemoryBlock bytes;
        if (! storeCover (song->id, result.candidates.front(), false, bytes))
            return Outcome::failed;

        cursor.store (song->id);
        LivenessFlag::post (alive.share(), [this, id = song->id] { if (onCoverStored) onCoverStored (id); });
        return Outcome::lookedUp;
    }

    // An incomplete search with no exact match records nothing; the song stays unlooked-up and
    // comes again after the pause.
    if (! result.complete)
        return Outcome::failed;

    // The cursor moves on only when the "none" record was written.
    if (table.storeNone (song->id, nowMs()))
        cursor.store (song->id);
    return Outcome::lookedUp;
}

void CoverFinder::runJobsUntil (juce::int64 untilMs)
{
    while (! stopping())
    {
        if (runOneJob())
            continue;
        const auto left = untilMs - nowMs();
        if (left <= 0)
            return;
        // Waits at most a second at a time, so queued jobs are picked up within a second even
        // without a notify.
        wait ((int) juce::jmin ((juce::int64) jobCheckMs, left));
    }
}

void CoverFinder::run()
{
    // Opened here and reset at the end of run, so the database is only ever touched on this
    // thread.
    db = std::make_unique<Database> (databaseFile);

    while (! stopping())
    {
        if (runOneJob())
            continue;

        bool walking = false;
        const bool mayWalk = enabled.load() && active.load() && nowMs() >= pauseUntil;
        if (mayWalk)
        {
            // The restart request is consumed; cursor 0 makes the walk begin again at the first
            // song.
            if (restart.exchange (false))
                cursor.store (0);

            // A cursor of -1 means the walk finished, and it stays finished until a restart.
            if (cursor.load() >= 0)
            {
                walking = true;
                switch (lookUpNext())
                {
                    case Outcome::noneLeft:
                        cursor.store (-1);
                        walking = false;
                        break;
                    case Outcome::nextNow:
                        break;
                    case Outcome::lookedUp:
                        // One lookup every few seconds keeps the services' limits.
                        runJobsUntil (nowMs() + stepSpacingMs);
                        break;
                    case Outcome::failed:
                        if (! stopping())
                            Log::info ("covers", "Looking for covers online paused for 10 minutes");
                        // The pause is set even when stopping, but the loop exits on its next
                        // check.
                        pauseUntil = nowMs() + pauseAfterFailureMs;
                        walking = false;
                        break;
                }
            }
        }

        // A running walk, or a restart requested during the lookup, loops straight on without
        // waiting.
        if (walking || (mayWalk && restart.load()))
            continue;

        const auto now = nowMs();
        // With no pause, -1 waits until notify. During a pause it waits at most 60 s before
        // checking again.
        wait (now >= pauseUntil ? -1 : (int) juce::jmin ((juce::int64) longestWaitMs, pauseUntil - now));
    }

    db.reset();
}
} // namespace zelvo
