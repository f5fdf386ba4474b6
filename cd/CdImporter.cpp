/*
 * Rips the tracks of an import job on its own thread. Each track is encoded into a .part file
 * beside its final name, and moved into place only when the whole track was read and encoded. The
 * thread writes progress and the final outcome under one mutex, and progress() and outcome() copy
 * them out for other threads. Each track's audio also feeds AccurateRip checksums, which go into
 * the tags and the messages. The run first compares the disc's TOC with the one the job was built
 * from, and creates nothing if they differ.
 */
#include "cd/CdImporter.h"

#include "cd/AccurateRip.h"
#include "cd/ImportNames.h"
#include "cd/SleepInhibitor.h"
#include "core/Log.h"
#include "core/ThreadStop.h"
#include "metadata/TagFile.h"
#include <vector>

namespace zelvo
{
namespace
{
// The destructor waits up to ten seconds for the thread to stop.
constexpr int stopWaitMs = 10000;

double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }
} // namespace

CdImporter::CdImporter (std::shared_ptr<DiscSource> discSource, DiscToc discToc, ImportJob job)
    : juce::Thread ("CD import"),
      source (std::move (discSource)),
      toc (std::move (discToc)),
      importJob (std::move (job)),
      folder (importNames::albumFolder (importJob))
{
    // Only tracks with a valid TOC index count toward the total, and a negative length counts as
    // zero.
    for (const auto& track : importJob.tracks)
        if (track.tocIndex >= 0 && track.tocIndex < (int) toc.tracks.size())
            totalSectors += juce::jmax (0, toc.trackSectors (track.tocIndex));
    sharedProgress.trackCount = (int) importJob.tracks.size();
}

CdImporter::~CdImporter() { ThreadStop::stopAndWait (*this, stopWaitMs); }

void CdImporter::start() { startThread(); }

CdImporter::Progress CdImporter::progress() const
{
    std::lock_guard<std::mutex> guard (lock);
    return sharedProgress;
}

CdImporter::Outcome CdImporter::outcome() const
{
    std::lock_guard<std::mutex> guard (lock);
    return sharedOutcome;
}

void CdImporter::addSectorsDone (int sectors)
{
    // sectorsDone is changed only on the import thread, so it is updated outside the lock.
    sectorsDone += sectors;
    const double elapsed = nowSeconds() - startedAt;
    std::lock_guard<std::mutex> guard (lock);
    // The fraction stays 0 when there are no sectors in total. Speed is playback seconds read per
    // elapsed second, and it stays 0 during the first second.
    sharedProgress.fraction = totalSectors >= 1 ? (double) sectorsDone / (double) totalSectors : 0.0;
    sharedProgress.speed = elapsed >= 1.0 ? (sectorsDone / (double) DiscToc::sectorsPerSecond) / elapsed : 0.0;
}

void CdImporter::run()
{
    startedAt = nowSeconds();
    Outcome result;
    {
        // Held while tracks are read and encoded, and released at the end of this block, before
        // any eject.
        const SleepInhibitor awake ("Importing a CD");

        // The disc is compared before anything is created, so a swapped disc leaves no folder
        // behind.
        if (source->readToc() != toc)
        {
            result.discChanged = true;
            result.messages.add ("The disc in the drive isn't the one that was read, so nothing was imported. It's being read now.");
        }
        else if (! folder.createDirectory().wasOk())
        {
            result.messages.add ("Couldn't create the folder " + folder.getFullPathName());
        }
        else
        {
            for (size_t i = 0; i < importJob.tracks.size(); ++i)
            {
                {
                    std::lock_guard<std::mutex> guard (lock);
                    sharedProgress.currentTrack = (int) i;
                }
                // The first track that fails stops all the remaining tracks.
                if (! importTrack (importJob.tracks[i], result.files, result.messages))
                    break;
            }
        }

        result.stopped = threadShouldExit();
        // Releases the reading handle before the eject below.
        source->release();
    }

    // The disc is ejected only when every track produced a file and nothing stopped the run.
    if (importJob.ejectWhenDone && ! result.stopped && ! result.discChanged
        && result.files.size() == (int) importJob.tracks.size())
        source->eject();

    // ready is set before the outcome is stored under the lock, so outcome() never returns ready
    // with a partial result.
    result.ready = true;
    std::lock_guard<std::mutex> guard (lock);
    sharedOutcome = std::move (result);
}

bool CdImporter::importTrack (const ImportJob::Track& track, juce::Array<juce::File>& files, juce::StringArray& messages)
{
    // A track that is missing from the TOC or is a data track is reported as a write failure and
    // ends the import.
    if (track.tocIndex < 0 || track.tocIndex >= (int) toc.tracks.size() || ! toc.tracks[(size_t) track.tocIndex].audio)
    {
        messages.add ("Couldn't write " + importNames::trackFile (importJob, folder, track).getFullPathName());
        return false;
    }

    const auto target = importNames::freeName (importNames::trackFile (importJob, folder, track));
    const auto temporary = target.getSiblingFile (target.getFileName() + ".part");
    // A leftover .part file is removed first, and if it can't be removed the track fails.
    if (temporary.exists() && ! temporary.deleteFile())
    {
        messages.add ("Couldn't replace " + temporary.getFullPathName());
        return false;
    }

    auto encoder = TrackEncoder::create (importJob.format, temporary);
    if (encoder == nullptr)
    {
        messages.add ("Couldn't create " + temporary.getFullPathName());
        temporary.deleteFile();
        return false;
    }

    const int start = toc.tracks[(size_t) track.tocIndex].start;
    const int end = toc.trackEnd (track.tocIndex);
    // The track's length in frames, with flags telling whether it is the first or last audio
    // track, which sets the edges that are skipped.
    AccurateRip checksums ((juce::int64) (end - start) * DiscSource::framesPerSector,
                           track.tocIndex == toc.firstAudioIndex(), track.tocIndex == toc.lastAudioIndex());

    // Holds one block of interleaved samples, reused for every read.
    std::vector<int16_t> block ((size_t) sectorsPerBlock * DiscSource::samplesPerSector);
    const DiscSource::StopCheck stopping = [this] { return threadShouldExit(); };
    int unreadable = 0;
    bool reachedEnd = true;
    bool discGone = false;
    for (int sector = start; sector < end;)
    {
        if (threadShouldExit())
        {
            reachedEnd = false;
            break;
        }
        const int count = juce::jmin (sectorsPerBlock, end - sector);
        // A negative result means the read gave up. Otherwise it is the number of sectors that
        // were silenced.
        const int lost = source->readAudio (sector, count, block.data(), stopping);
        if (lost < 0)
        {
            reachedEnd = false;
            // A read that gives up during a stop request is not reported as a lost disc.
            if (! threadShouldExit())
            {
                discGone = true;
                messages.add ("The disc was taken out, or the drive disconnected, during track " + juce::String (track.number) + ".");
            }
            break;
        }
        unreadable += lost;
        // Silenced sectors still enter the checksums as zero samples.
        checksums.add (block.data(), (size_t) count * DiscSource::framesPerSector);
        if (! encoder->write (block.data(), count * DiscSource::framesPerSector))
        {
            reachedEnd = false;
            break;
        }
        sector += count;
        addSectorsDone (count);
    }

    // finish runs even after a failed or stopped read, and the encoder is then destroyed.
    const bool finished = encoder->finish();
    encoder.reset();
    // The name was free when the track began; should a file have appeared
    // there meanwhile, the next free name is taken instead.
    auto finalName = target;
    bool moved = false;
    // Up to 20 tries are made, and a stopped, short or unfinished track is never moved.
    for (int attempt = 0; reachedEnd && finished && ! moved && attempt < 20; ++attempt)
    {
        finalName = importNames::freeName (finalName);
        moved = importNames::moveWithoutReplacing (temporary, finalName);
    }
    if (moved)
    {
        const auto v1 = juce::String (AccurateRip::hex (checksums.v1()));
        const auto v2 = juce::String (AccurateRip::hex (checksums.v2()));
        if (! writeTags (finalName, track, v1, v2))
            messages.add ("Imported " + finalName.getFileName() + " but couldn't write its tags");
        // 75 sectors are one second, so 150 unreadable sectors are reported as 2.0 s.
        if (unreadable > 0)
            messages.add ("Track " + juce::String (track.number) + ": " + juce::String (unreadable)
                          + " sectors couldn't be read (" + juce::String (unreadable / 75.0, 1)
                          + " s of silence). A scratch or smudge; cleaning the disc may help.");
        messages.add ("Track " + juce::String (track.number) + ": AccurateRip checksums " + v1 + " (v1), " + v2 + " (v2).");
        files.add (finalName);
        return true;
    }

    // On every failure path the .part file is deleted.
    temporary.deleteFile();
    // A stop needs no message here, and a lost disc was already reported, so neither gets this
    // generic message.
    if (! threadShouldExit() && ! discGone)
        messages.add ("Couldn't write " + target.getFullPathName());
    return false;
}

bool CdImporter::writeTags (const juce::File& file, const ImportJob::Track& track, const juce::String& v1, const juce::String& v2)
{
    SongTags tags;
    // A blank title becomes "Track N", and a blank artist falls back to the album artist.
    tags.title = track.title.trim().isNotEmpty() ? track.title.trim() : "Track " + juce::String (track.number);
    tags.artist = track.artist.trim().isNotEmpty() ? track.artist.trim() : importJob.albumArtist;
    tags.albumArtist = importJob.albumArtist;
    tags.album = importJob.album;
    tags.genre = importJob.genre.trim();
    tags.year = importJob.year;
    tags.trackNo = track.number;
    // A disc number is written only for sets of two or more discs, and 0 otherwise.
    tags.discNo = importJob.discCount >= 2 ? importJob.discNumber : 0;
    // A failure in the tags or the cover does not skip the checksums, but it makes the result
    // false.
    bool ok = zelvo::writeTags (file, tags);
    if (importJob.cover.has_value())
        ok = writeEmbeddedPicture (file, importJob.cover) && ok;

    // Kept so that the rip can be checked against AccurateRip later.
    TagFile tagged (file, false);
    if (! tagged.isOpen())
        return false;
    auto properties = tagged.properties();
    // replace overwrites any value already stored under the key.
    properties.replace ("ACCURATERIPV1", TagLib::StringList (TagLib::String (v1.toStdString())));
    properties.replace ("ACCURATERIPV2", TagLib::StringList (TagLib::String (v2.toStdString())));
    tagged.setProperties (properties);
    return tagged.save() && ok;
}
} // namespace zelvo
