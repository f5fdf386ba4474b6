/*
 * Runs the CD import page's work on the message thread: a timer polls the drives while the page is
 * seen, and a disc going in starts `readDisc`, which reads the TOC and CD-Text and then asks
 * MusicBrainz on a background job, posting each answer back. Each posted answer carries the
 * `generation` it was asked under and is dropped once that has moved on; `setState` bumps it on
 * noDrive, noDisc and notAudio, and so does every `readDisc`. `startImport` checks the draft and
 * the disc, `beginImport` hands the draft's job to a `CdImporter`, and the timer then shows its
 * progress until the outcome is ready. `finishImport` then sums the import up, adds the folder to
 * the library if needed and rescans.
 */
#include "ui/CdImportSession.h"

#include "cd/DiscDrives.h"
#include "cd/MusicBrainzLookup.h"
#include "core/BackgroundJob.h"
#include "core/Log.h"
#include "library/Library.h"
#include "playback/Player.h"

namespace zelvo
{
namespace
{
// While importing, progress refreshes every 250 ms; otherwise the drives are polled every 6 ticks
// (1.5 s), or on the first tick after `pageShown`.
constexpr int tickMs = 250;
constexpr int pollEveryTicks = 6;

// Only exactly one takes the singular: countOf (1, " song", " songs") gives "1 song", while 0 and
// 3 give "0 songs" and "3 songs".
juce::String countOf (int n, const char* one, const char* many) { return juce::String (n) + (n == 1 ? one : many); }

// Joins the parts of the progress line and of the disc summary.
const juce::String separator = juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
} // namespace

CdImportSession::CdImportSession (Player& p)
    : player (p), importDraft (p.settings(), p.library())
{
    // The value must contain "|": the text before it becomes the album and the text after it the
    // album artist (see `discRead`); any other value turns the test import off.
    testImport = juce::SystemStats::getEnvironmentVariable ("ZELVO_CD_TEST_IMPORT", {});
    if (! testImport.contains ("|"))
        testImport = {};

    // The draft only asks; the session runs the fetch and drops the answer if the disc has changed
    // since.
    importDraft.onFetchCover = [this] (const juce::String& id, int formGeneration) { fetchCover (id, formGeneration); };
    startTimer (tickMs);
}

CdImportSession::~CdImportSession()
{
    // The flag is cleared before the importer is stopped, so jobs sharing it are told to stop
    // first.
    alive.clear();
    stopTimer();
    if (importer != nullptr)
        importer->requestStop();
    importer.reset();
}

void CdImportSession::runJob (std::function<void (const std::function<bool()>&)> job)
{
    BackgroundJob::start (player.networkPool(), "Import CD", alive.share(), std::move (job));
}

juce::String CdImportSession::currentDrive() const
{
    // With no drives listed and none chosen, this is the empty string that `StringArray` returns
    // for an out-of-range index.
    return chosenDrive.isNotEmpty() ? chosenDrive : drives[0];
}

bool CdImportSession::isVirtualDrive() const
{
    return ! drives.isEmpty() && drives[0] == discDrives::virtualDriveName;
}

void CdImportSession::chooseDrive (const juce::String& drive)
{
    // Clearing `discPresent` makes the following `poll` treat a disc in the new drive as just
    // inserted, and noDisc bumps the generation so answers about the old drive are dropped.
    if (drive.isEmpty() || state == State::importing)
        return;
    chosenDrive = drive;
    discPresent = false;
    setState (State::noDisc);
    poll();
}

void CdImportSession::changed()
{
    if (onStateChanged != nullptr)
        onStateChanged();
}

void CdImportSession::pageShown()
{
    // The next tick polls at once instead of waiting up to six ticks.
    justShown = true;
    checkSameDisc();
}

void CdImportSession::timerCallback()
{
    // During an import the timer only follows the importer, and `poll` also returns early, so
    // drives are not watched.
    if (importer != nullptr)
    {
        if (importer->outcome().ready)
            finishImport();
        else
            showProgress();
        return;
    }
    // A test import runs without anyone opening the page.
    const bool seen = isPageShowing != nullptr && isPageShowing();
    if (! seen && testImport.isEmpty())
        return;
    if (justShown || ++ticks >= pollEveryTicks)
    {
        justShown = false;
        ticks = 0;
        poll();
    }
}

void CdImportSession::poll()
{
    if (importer != nullptr)
        return;

    const auto listed = discDrives::list();
    // The chosen drive is kept if it is still listed; otherwise the first drive is chosen, or
    // nothing when the list is empty.
    if (listed != drives)
    {
        const bool keep = listed.contains (chosenDrive);
        drives = listed;
        if (! keep)
            chosenDrive = drives[0];
        if (onDrivesChanged != nullptr)
            onDrivesChanged();
    }

    if (drives.isEmpty())
    {
        discPresent = false;
        virtualRead = false;
        if (state != State::noDrive)
            setState (State::noDrive);
        return;
    }

    // A virtual drive always counts as holding a disc and is read once; `virtualRead` is reset
    // only when the drive list becomes empty.
    if (isVirtualDrive())
    {
        discPresent = true;
        if (! virtualRead)
        {
            virtualRead = true;
            readDisc();
        }
        return;
    }

    const bool present = discDrives::hasDisc (currentDrive());
    // Only changes act: a disc that appears is read, one that stays is not read again. A removed
    // disc moves to noDisc, but noDisc and finished are kept (finished keeps its summary) and the
    // page is only notified.
    if (present && ! discPresent)
    {
        discPresent = true;
        readDisc();
    }
    else if (! present && (discPresent || state == State::noDrive))
    {
        discPresent = false;
        if (state != State::noDisc && state != State::finished)
            setState (State::noDisc);
        else
            changed();
    }
}

void CdImportSession::setState (State newState)
{
    state = newState;
    // These states have no readable disc: bumping the generation drops every read, lookup or cover
    // still on its way, and the disc source is released.
    if (state == State::noDrive || state == State::noDisc || state == State::notAudio)
    {
        ++generation;
        source.reset();
    }
    changed();
}

void CdImportSession::readDisc()
{
    setState (State::reading);
    // reading does not bump the generation itself, so this gives each read its own number.
    ++generation;
    const int readGeneration = generation;
    const auto drive = currentDrive();
    auto flag = alive.share();

    // `discRead` is posted before the web lookup so the form can show without waiting for
    // MusicBrainz; an empty TOC or a stop request skips the lookup.
    runJob ([this, drive, readGeneration, flag] (const std::function<bool()>& shouldStop)
            {
                auto disc = discDrives::open (drive);
                const auto discToc = disc->readToc();
                const auto text = discToc.isEmpty() ? CdText {} : disc->readCdText();
                LivenessFlag::post (flag, [this, readGeneration, disc, discToc, text] { discRead (readGeneration, disc, discToc, text); });
                if (discToc.isEmpty() || shouldStop())
                    return;
                const auto result = MusicBrainzLookup::overTheWeb (shouldStop).lookUpDisc (discToc);
                LivenessFlag::post (flag, [this, readGeneration, result] { lookupDone (readGeneration, result); });
            });
}

void CdImportSession::discRead (int readGeneration, std::shared_ptr<DiscSource> disc, const DiscToc& discToc, const CdText& text)
{
    if (readGeneration != generation)
        return;
    if (discToc.isEmpty())
    {
        Log::info ("cd", "the disc has no audio tracks");
        setState (State::notAudio);
        return;
    }
    Log::info ("cd", "read a disc of " + juce::String (discToc.audioTrackCount()) + " audio tracks");
    source = std::move (disc);
    toc = discToc;
    importDraft.setDisc (toc, text);
    if (onDiscRead != nullptr)
        onDiscRead();
    setState (State::ready);

    // A test import fills the names from the variable and starts importing as soon as the disc is
    // read.
    if (testImport.isNotEmpty())
    {
        importDraft.setNames (testImport.upToFirstOccurrenceOf ("|", false, false), testImport.fromFirstOccurrenceOf ("|", false, false));
        startImport();
    }
}

void CdImportSession::lookupDone (int readGeneration, const MusicBrainzResult& result)
{
    // Dropped too when no disc source was accepted for this read.
    if (readGeneration != generation || source == nullptr)
        return;
    Log::info ("cd", "MusicBrainz " + juce::String (result.reached ? "gave " : "was not reached, ") + juce::String ((int) result.releases.size()) + " releases");
    // The second argument says whether the form is showing, which is true only in ready, not
    // during or after an import.
    importDraft.setLookupResult (result, state == State::ready);
}

void CdImportSession::fetchCover (const juce::String& releaseId, int formGeneration)
{
    // Two checks happen on arrival: the session's generation here drops covers for a disc that has
    // gone, and `formGeneration` lets the draft drop covers for a release no longer chosen.
    const int askedGeneration = generation;
    auto flag = alive.share();
    runJob ([this, releaseId, formGeneration, askedGeneration, flag] (const std::function<bool()>& shouldStop)
            {
                const auto bytes = MusicBrainzLookup::overTheWeb (shouldStop).fetchFrontCover (releaseId);
                LivenessFlag::post (flag, [this, bytes, formGeneration, askedGeneration]
                                    {
                                        if (generation != askedGeneration)
                                            return;
                                        Log::info ("cd", bytes.has_value() ? "the cover arrived" : "no cover was found");
                                        importDraft.coverArrived (formGeneration, bytes, state == State::importing || state == State::finished);
                                    });
            });
}

void CdImportSession::checkSameDisc()
{
    // Only a real drive that has a read disc and no running import is checked, and only when the
    // page has settled in ready, notAudio or finished.
    if (importer != nullptr || source == nullptr || drives.isEmpty() || isVirtualDrive())
        return;
    if (state != State::ready && state != State::notAudio && state != State::finished)
        return;
    const int checkGeneration = generation;
    const auto drive = currentDrive();
    const auto shown = toc;
    auto flag = alive.share();
    runJob ([this, checkGeneration, drive, shown, flag] (const std::function<bool()>&)
            {
                const auto now = discDrives::open (drive)->readToc();
                LivenessFlag::post (flag, [this, checkGeneration, shown, now]
                                    {
                                        if (generation != checkGeneration || importer != nullptr)
                                            return;
                                        // A different TOC means another disc went in while the
                                        // page was hidden, so it is read afresh.
                                        if (state == State::notAudio || now != shown)
                                            readDisc();
                                    });
            });
}

void CdImportSession::startImport()
{
    // The checks run in this order, so the first failing one is the reason reported; for example,
    // an unticked and unnamed draft reports nothingTicked.
    if (source == nullptr || (state != State::ready && state != State::finished))
        return;
    auto refuse = [this] (Refusal reason)
    {
        if (onImportRefused != nullptr)
            onImportRefused (reason);
    };
    if (! importDraft.anyTicked())
        return refuse (Refusal::nothingTicked);
    if (importDraft.albumText().isEmpty() || importDraft.albumArtistText().isEmpty())
        return refuse (Refusal::unnamed);
    if (! isVirtualDrive() && ! discDrives::hasDisc (currentDrive()))
    {
        // A missing disc is also recorded as absent, and the page is moved on by polling at once.
        refuse (Refusal::discMissing);
        discPresent = false;
        poll();
        return;
    }
    if (importDraft.isCoverDownloading())
        return refuse (Refusal::coverDownloading);
    beginImport();
}

void CdImportSession::importWithoutCover (int askedGeneration)
{
    // Goes straight to `beginImport`, skipping `startImport`'s checks, but only if the disc is the
    // one asked about and no import runs.
    if (generation == askedGeneration && importer == nullptr)
        beginImport();
}

void CdImportSession::stopImport()
{
    if (importer != nullptr)
        importer->requestStop();
}

void CdImportSession::beginImport()
{
    auto job = importDraft.buildJob();
    // A job with no tracks starts nothing and reports nothing.
    if (job.tracks.empty())
        return;
    // Cleared so `hasImported` stays false until this import produces at least one song.
    importedFolder = juce::File();
    announcedTrack = -1;
    importer = std::make_unique<CdImporter> (source, toc, std::move (job));
    importer->start();
    Log::info ("cd", "import started");
    importDraft.setMessages ({});
    importDraft.setProgress (0.0);
    setState (State::importing);
    showProgress();
}

void CdImportSession::showProgress()
{
    const auto progress = importer->progress();
    const auto& tracks = importer->job().tracks;
    if (tracks.empty())
        return;
    // The index is clamped into the job's tracks: with 12 tracks a `currentTrack` of 12 picks
    // index 11, while the text still shows currentTrack + 1.
    const auto& track = tracks[(size_t) juce::jlimit (0, (int) tracks.size() - 1, progress.currentTrack)];
    const auto title = track.title.isNotEmpty() ? track.title : "Track " + juce::String (track.number);
    auto line = "Importing " + juce::String (progress.currentTrack + 1) + " of " + juce::String (progress.trackCount) + ": " + title;
    if (progress.speed > 0.0)
        line += separator + juce::String (progress.speed, 1) + "x";
    importDraft.setFirstStatus (line);
    importDraft.setProgress (progress.fraction);
    // The player's status message changes only when a new track starts, not at every tick.
    if (progress.currentTrack != announcedTrack)
    {
        announcedTrack = progress.currentTrack;
        player.setStatusMessage ("Importing CD: " + juce::String (progress.currentTrack + 1) + " of " + juce::String (progress.trackCount));
    }
}

void CdImportSession::finishImport()
{
    // Everything needed is copied out before `importer.reset` destroys the importer.
    const auto outcome = importer->outcome();
    const auto job = importer->job();
    const auto albumFolder = importer->albumFolder();
    const int ticked = (int) job.tracks.size();
    importer.reset();

    const int n = outcome.files.size();
    const auto songs = countOf (n, " song", " songs");
    if (n > 0)
    {
        bool inLibrary = false;
        // The job's base folder is added to the library only when the album folder is not inside a
        // folder the library already has.
        for (const auto& path : player.library().folders())
            inLibrary = inLibrary || albumFolder.isAChildOf (juce::File (path));
        if (! inLibrary)
            player.library().addFolder (job.folder.getFullPathName());
        player.rescanLibrary();
        importedAlbum = job.album;
        importedArtist = job.albumArtist;
        importedFolder = albumFolder;
    }

    juce::String summary;
    // Stopped takes precedence; messages together with fewer songs than tracks ticked mean the
    // importer gave up; anything else gets the full summary. With a base folder /home/u/Music and
    // an album folder /home/u/Music/Artist/Album, the path shown is "Music/Artist/Album".
    if (outcome.stopped)
        summary = "Stopped. " + songs + " imported before that; the unfinished one was deleted.";
    else if (! outcome.messages.isEmpty() && n < ticked)
        summary = "Imported " + songs + ", then had to stop.";
    else
        summary = "Imported " + songs + ". They're in your library, and in "
                + albumFolder.getRelativePathFrom (job.folder.getParentDirectory()) + ".";
    importDraft.setFirstStatus (summary);
    importDraft.setProgress (-1.0);
    importDraft.setMessages (outcome.messages);
    player.setStatusMessage (outcome.stopped ? juce::String ("CD import stopped") : "Imported " + songs + " from CD");
    Log::info ("cd", "import finished: " + juce::String (n) + " of " + juce::String (ticked) + " tracks");
    setState (State::finished);

    // This runs after finished is set, so `readDisc` moves the page on to the new disc.
    if (outcome.discChanged)
    {
        if (onDiscChangedDuringImport != nullptr)
            onDiscChangedDuringImport();
        readDisc();
    }
}

void CdImportSession::ejectDisc()
{
    if (drives.isEmpty() || state == State::importing)
        return;
    const auto drive = currentDrive();
    // Ejecting runs on the pool and leaves the state alone; a later poll sees the disc gone.
    runJob ([drive] (const std::function<bool()>&) { discDrives::open (drive)->eject(); });
}

juce::String CdImportSession::discSummary() const
{
    if (state != State::ready && state != State::importing && state != State::finished)
        return {};
    int count = 0;
    int sectors = 0;
    // Only audio tracks are counted and timed, and the length is shown as minutes:seconds, so 3725
    // seconds shows as "62:05".
    for (size_t i = 0; i < toc.tracks.size(); ++i)
        if (toc.tracks[i].audio)
        {
            ++count;
            sectors += toc.trackSectors ((int) i);
        }
    const int seconds = sectors / DiscToc::sectorsPerSecond;
    return "Drive " + currentDrive() + separator + juce::String (count) + (count == 1 ? " track, " : " tracks, ")
         + juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

juce::String CdImportSession::emptyText() const
{
    switch (state)
    {
        case State::noDrive: return "No CD drive found. Plug one in and it'll show up here.";
        case State::noDisc: return "Put an audio CD in drive " + currentDrive() + ".";
        case State::reading: return "Reading the disc...";
        case State::notAudio: return "This isn't an audio CD.";
        case State::ready:
        case State::importing:
        case State::finished: break;
    }
    return {};
}
} // namespace zelvo
