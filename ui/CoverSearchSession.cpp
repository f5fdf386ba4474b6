/*
 * Drives one song's cover search on the message thread. search asks the cover finder;
 * searchAnswered keeps up to eight candidates and starts a thumbnail download for each;
 * useSelected or useImageFile stores a cover and ends in onDone or a status text. Each search
 * bumps searchCount, and late answers compare their own count with it, so only the newest search
 * lands. The alive flag is shared with every callback and job, which test it before touching the
 * session; the destructor clears it.
 */
#include "ui/CoverSearchSession.h"

#include "core/BackgroundJob.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/CoverImageFile.h"
#include "metadata/Tags.h"
#include "online/CoverFinder.h"
#include "playback/Player.h"

namespace zelvo
{
namespace
{
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
} // namespace

CoverSearchSession::CoverSearchSession (Player& p, juce::int64 id)
    : player (p), songId (id)
{
    // An unknown song leaves the subtitle empty.
    if (const auto song = player.library().songById (songId))
        subtitleText = song->title + separator + (song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist"));
}

CoverSearchSession::~CoverSearchSession()
{
    alive.clear();
}

void CoverSearchSession::search()
{
    // Bumping the count makes answers to any earlier search fail the checks in searchAnswered and
    // in the thumbnail callbacks.
    const int thisSearch = ++searchCount;
    searching = true;
    changed();

    const auto song = player.library().songById (songId);
    if (! song)
    {
        // An unknown song is answered at once with an empty result, which leads to the
        // nothing-found status.
        searchAnswered (thisSearch, { {}, true });
        return;
    }
    player.coverFinder().searchFor (song->artist, song->title, song->duration,
                                    [this, flag = alive.share(), thisSearch] (const CoverSearchResult& result) {
                                        if (flag->load())
                                            searchAnswered (thisSearch, result);
                                    });
}

void CoverSearchSession::searchAnswered (int forSearch, const CoverSearchResult& result)
{
    if (forSearch != searchCount)
        return;

    searching = false;
    found.clear();
    for (const auto& candidate : result.candidates)
    {
        if ((int) found.size() == maxCandidates)
            break;
        found.push_back ({ candidate, {} });
    }

    // Only an exact first match is preselected; otherwise nothing is, and Use stays disabled until
    // the user picks one.
    selectedIndex = ! found.empty() && found.front().candidate.exact ? 0 : -1;
    // With no candidates, a complete answer means nothing was found online, while an incomplete
    // one means the services could not be reached.
    if (found.empty())
        statusText = result.complete ? "Nothing found online. If it's one of your own tracks, choose an image file instead."
                                     : "Couldn't reach Deezer or iTunes. Check your connection and try again.";
    else
        statusText = {};

    // Thumbnails are requested before the picker hears of the candidates, and their tiles fill in
    // as the downloads finish.
    fetchThumbnails();
    if (onCandidatesChanged != nullptr)
        onCandidatesChanged();
}

void CoverSearchSession::fetchThumbnails()
{
    const int forSearch = searchCount;
    for (size_t i = 0; i < found.size(); ++i)
    {
        const auto address = found[i].candidate.thumbnailUrl;
        if (address.isEmpty())
            continue;

        BackgroundJob::start<juce::Image> (
            player.networkPool(), "Cover thumbnail", alive.share(),
            [address] (const BackgroundJob::ShouldStop& shouldStop) {
                const auto bytes = CoverFinder::downloadThumbnail (address, shouldStop);
                // A stopped or empty download yields an invalid image, which the completion drops,
                // so the tile keeps its placeholder.
                return bytes.isEmpty() || shouldStop() ? juce::Image() : decodeImage (bytes);
            },
            [this, i, forSearch] (juce::Image image) {
                // A thumbnail of an earlier search would land on another candidate.
                if (forSearch != searchCount || ! image.isValid() || i >= found.size())
                    return;
                found[i].thumbnail = image;
                if (onThumbnailArrived != nullptr)
                    onThumbnailArrived ((int) i);
            });
    }
}

void CoverSearchSession::select (int index)
{
    selectedIndex = index >= 0 && index < (int) found.size() ? index : -1;
    changed();
}

bool CoverSearchSession::hasOnlineCover() const
{
    const auto song = player.library().songById (songId);
    return song && song->hasOnlineCover;
}

juce::String CoverSearchSession::statusLine() const
{
    // The order matters: a running search hides any status, and an empty status shows the default
    // hint.
    if (searching)
        return "Searching Deezer and iTunes...";
    if (statusText.isNotEmpty())
        return statusText;
    return "Pick a cover. The first one is the best match; double-click to use it straight away.";
}

void CoverSearchSession::useSelected (bool writeIntoFile)
{
    // busy blocks a second download while one runs; a selection out of range does nothing.
    if (selectedIndex < 0 || selectedIndex >= (int) found.size() || busy)
        return;

    busy = true;
    setStatus ("Downloading...");

    player.coverFinder().useCandidate (songId, found[(size_t) selectedIndex].candidate, alive.share(),
                                       [this, flag = alive.share(), writeIntoFile] (const juce::MemoryBlock& bytes) {
                                           if (flag->load())
                                               candidateStored (bytes, writeIntoFile);
                                       });
}

void CoverSearchSession::candidateStored (const juce::MemoryBlock& bytes, bool writeIntoFile)
{
    // busy clears first, so the user can try again after any failure below.
    busy = false;
    if (bytes.isEmpty())
    {
        setStatus ("That cover couldn't be downloaded. Try another one.");
        return;
    }

    // setArtworkForSongs returns how many songs it wrote; zero means the file write failed,
    // although the cover is already kept.
    if (writeIntoFile && player.setArtworkForSongs ({ songId }, { bytes, CoverImageFile::mimeTypeOf (bytes) }) == 0)
    {
        setStatus ("The cover is set in ZELVO, but couldn't be written into the file. It may be read-only or open in another program.");
        return;
    }

    done();
}

void CoverSearchSession::useImageFile (const juce::File& file)
{
    const auto cover = CoverImageFile::read (file);
    if (! cover)
    {
        setStatus ("That file isn't an image ZELVO can read.");
        return;
    }

    if (player.setArtworkForSongs ({ songId }, cover->picture) == 0)
    {
        setStatus ("Couldn't write to the file. It may be read-only or open in another program.");
        return;
    }

    done();
}

void CoverSearchSession::removeOnlineCover()
{
    // setStatus calls changed, which makes the picker check hasOnlineCover again.
    player.removeArtwork (songId);
    setStatus ("The cover found online is removed; ZELVO won't look this song up again.");
}

void CoverSearchSession::setStatus (const juce::String& text)
{
    statusText = text;
    changed();
}

void CoverSearchSession::changed()
{
    if (onStateChanged != nullptr)
        onStateChanged();
}

void CoverSearchSession::done()
{
    if (onDone != nullptr)
        onDone();
}
} // namespace zelvo
