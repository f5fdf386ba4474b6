/*
 * Holds the editable state of a CD import form: the track rows, the album fields, the chosen
 * release, the cover and the status lines. setDisc resets all of it from the disc's table of
 * contents and CD-Text. setLookupResult and chooseRelease fill names from a MusicBrainz release
 * and start a cover fetch tagged with formGeneration, which coverArrived checks so that a stale
 * cover is dropped. Each change calls the matching callback when one is set. Format, eject and
 * folder live in Settings, and buildJob turns the ticked rows and the fields into an ImportJob.
 */
#include "ui/CdImportDraft.h"

#include "core/Settings.h"
#include "core/SettingsKeys.h"
#include "library/Library.h"
#include "metadata/CoverImageFile.h"

#include <algorithm>

namespace zelvo
{
namespace
{
const juce::String typeNamesText = "Type the names in. They're written into each file.";

int fieldNumber (const juce::String& field)
{
    const auto text = field.trim();
    // After trimming, only 1 to 6 digits count; a sign, a letter or empty text gives 0, so "1999 "
    // gives 1999 and "19a9" gives 0.
    return text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() <= 6 ? text.getIntValue() : 0;
}

bool isInside (const juce::File& folder, const juce::StringArray& libraryFolders)
{
    for (const auto& path : libraryFolders)
    {
        const juce::File root (path);
        // A folder equal to a library root, or anywhere below one, counts as inside.
        if (folder == root || folder.isAChildOf (root))
            return true;
    }
    return false;
}
} // namespace

CdImportDraft::CdImportDraft (Settings& settingsStore, Library& songLibrary)
    : settings (settingsStore), library (songLibrary)
{
}

void CdImportDraft::call (const std::function<void()>& callback)
{
    if (callback != nullptr)
        callback();
}

void CdImportDraft::setDisc (const DiscToc& toc, const CdText& text)
{
    cdText = text;
    releaseList.clear();
    chosen = nothingChosen;
    releaseChoiceOpen = false;
    // Bumping the generation makes a cover still downloading for the previous disc be ignored when
    // it arrives.
    ++formGeneration;
    coverDownloading = false;
    namesEdited = false;
    coverFromUser = false;
    cover.reset();
    coverNote = {};
    for (auto& field : fields)
        field = {};

    trackList.clear();
    const auto discPerformer = text.performer (0);
    for (size_t i = 0; i < toc.tracks.size(); ++i)
    {
        const auto& track = toc.tracks[i];
        // Data tracks get no row; tocIndex keeps each row's position in the table of contents,
        // which can differ from its row index.
        if (! track.audio)
            continue;
        Track row;
        row.tocIndex = (int) i;
        row.number = track.number;
        row.seconds = toc.trackSeconds ((int) i);
        row.title = text.title (track.number);
        const auto performer = text.performer (track.number);
        // The track artist stays empty when it matches the disc performer.
        if (performer != discPerformer)
            row.artist = performer;
        trackList.push_back (row);
    }
    fields[(size_t) Field::album] = text.title (0);
    fields[(size_t) Field::albumArtist] = discPerformer;

    hadCdText = ! text.isEmpty();
    status2 = hadCdText ? "Names from the disc itself (CD-Text)." : "";
    status1 = "Looking the disc up on MusicBrainz...";
    progress = -1.0;
    messages.clear();
    call (onDiscChanged);
}

void CdImportDraft::setNames (const juce::String& albumName, const juce::String& artistName)
{
    fields[(size_t) Field::album] = albumName;
    fields[(size_t) Field::albumArtist] = artistName;
    // Names typed by the user are not overwritten when a lookup result arrives later.
    namesEdited = true;
    call (onNamesChanged);
}

void CdImportDraft::edit (Field field, const juce::String& newText)
{
    fields[(size_t) field] = newText;
    namesEdited = true;
}

void CdImportDraft::editTrack (int row, const juce::String& title, const juce::String& artist)
{
    if (row < 0 || row >= (int) trackList.size())
        return;
    trackList[(size_t) row].title = title;
    trackList[(size_t) row].artist = artist;
    namesEdited = true;
}

void CdImportDraft::setTicked (int row, bool ticked)
{
    // Out-of-range rows and unchanged ticks are ignored, so onTicksChanged fires only on a real
    // change.
    if (row < 0 || row >= (int) trackList.size() || trackList[(size_t) row].ticked == ticked)
        return;
    trackList[(size_t) row].ticked = ticked;
    call (onTicksChanged);
}

void CdImportDraft::tickAllOrNone()
{
    // If every row is already ticked, all are unticked; otherwise all are ticked.
    const bool tickAll = ! std::all_of (trackList.begin(), trackList.end(), [] (const Track& t) { return t.ticked; });
    for (auto& track : trackList)
        track.ticked = tickAll;
    call (onTicksChanged);
}

bool CdImportDraft::anyTicked() const
{
    return std::any_of (trackList.begin(), trackList.end(), [] (const Track& t) { return t.ticked; });
}

bool CdImportDraft::hasReleaseChoice() const
{
    // Only a single release matched by disc id needs no choice; a single match by track lengths
    // still offers one.
    return ! releaseList.empty() && ! (releaseList.size() == 1 && releasesByDiscId);
}

void CdImportDraft::setLookupResult (const MusicBrainzResult& result, bool formReady)
{
    releaseList = result.releases;
    releasesByDiscId = result.byDiscId;
    chosen = nothingChosen;

    // Once the import has started, the status lines belong to it.
    if (releaseList.empty())
    {
        // When formReady is false, status1 is left untouched.
        if (formReady && ! result.reached)
            status1 = "Couldn't reach MusicBrainz. Type the names in, or take the disc out and put it back to try again.";
        else if (formReady && hadCdText)
            status1 = "Names from the disc itself (CD-Text).";
        else if (formReady)
            status1 = "MusicBrainz doesn't know this disc (your own CDs won't be there), so type the names in. They're written into each file.";
        releaseChoiceOpen = false;
        call (onReleasesChanged);
        call (onStatusChanged);
        return;
    }

    releaseChoiceOpen = true;
    // The first release fills the form only when the user has not typed names; after that, the
    // choice stays open only if hasReleaseChoice still finds one.
    if (formReady && ! namesEdited)
    {
        chooseRelease (0);
        releaseChoiceOpen = hasReleaseChoice();
    }
    else if (formReady)
    {
        status1 = "MusicBrainz found this disc. Choose it above to fill in its names; that replaces what's typed here.";
    }
    call (onReleasesChanged);
    call (onStatusChanged);
}

void CdImportDraft::chooseRelease (int index)
{
    if (index < 0 || index >= (int) releaseList.size())
    {
        // An out-of-range index such as -1 means none of these: the typed names stay, and only a
        // cover the user did not pick is dropped.
        chosen = noneOfThese;
        status1 = typeNamesText;
        if (! coverFromUser)
            dropCover();
        call (onStatusChanged);
        return;
    }

    chosen = index;
    const auto& release = releaseList[(size_t) index];
    fields[(size_t) Field::album] = release.title;
    fields[(size_t) Field::albumArtist] = release.artist;
    // The year is the first four characters of the release date; buildJob parses it later.
    fields[(size_t) Field::year] = release.date.substring (0, 4);
    // Disc number and count are filled only for releases of two or more discs; otherwise both are
    // left empty, which buildJob turns into 0.
    const bool several = release.discCount >= 2;
    fields[(size_t) Field::discNumber] = several ? juce::String (release.discPosition) : juce::String();
    fields[(size_t) Field::discCount] = several ? juce::String (release.discCount) : juce::String();
    // Titles are copied by position for as many rows as both lists have; any extra rows keep their
    // old names.
    for (size_t r = 0; r < trackList.size() && r < release.tracks.size(); ++r)
    {
        const auto& track = release.tracks[r];
        trackList[r].title = track.title;
        trackList[r].artist = track.artist != release.artist ? track.artist : juce::String();
    }
    // Names taken from a release count as unedited, so a later lookup may replace them.
    namesEdited = false;
    call (onNamesChanged);

    if (! releasesByDiscId)
        status1 = "A possible match from MusicBrainz, by the track lengths. Check the names before importing.";
    else if (releaseList.size() == 1)
        status1 = "Names from MusicBrainz.";
    else
        status1 = "Names from MusicBrainz. It knows " + juce::String ((int) releaseList.size())
                + " releases of this disc; choose yours above if this isn't it.";

    // A cover the user picked or removed is kept when the release changes.
    if (! coverFromUser)
    {
        dropCover();
        if (release.hasFrontCover)
        {
            coverNote = "Fetching the cover...";
            coverDownloading = true;
            call (onCoverChanged);
            if (onFetchCover != nullptr)
                onFetchCover (release.id, formGeneration);
        }
    }
    call (onStatusChanged);
}

void CdImportDraft::dropCover()
{
    // A cover on its way for the release chosen before is not wanted any more.
    ++formGeneration;
    coverDownloading = false;
    setCover (std::nullopt, {});
}

void CdImportDraft::coverArrived (int forGeneration, const std::optional<juce::MemoryBlock>& bytes, bool importStarted)
{
    // A reply for an earlier generation, from an older release, disc or dropped cover, is ignored.
    if (forGeneration != formGeneration)
        return;
    coverDownloading = false;
    if (importStarted)
    {
        coverNote = "No cover: the import started before it arrived.";
        call (onCoverChanged);
        return;
    }
    if (bytes.has_value())
        setCover (EmbeddedPicture { *bytes, "image/jpeg" }, "Cover from the Cover Art Archive");
    else
        setCover (std::nullopt, "No cover found; choose one if you like.");
}

void CdImportDraft::useCoverFile (const juce::File& file)
{
    auto chosenImage = CoverImageFile::read (file);
    if (! chosenImage)
    {
        coverNote = "That file isn't an image ZELVO can read.";
        call (onCoverChanged);
        return;
    }
    // Only a file that reads as an image marks the cover as the user's, which stops release
    // choices from replacing it.
    coverFromUser = true;
    setCover (std::move (chosenImage->picture), "Your own image");
}

void CdImportDraft::removeCover()
{
    // Removing the cover also counts as the user's choice, so later releases fetch no cover.
    coverFromUser = true;
    setCover (std::nullopt, "No cover.");
}

void CdImportDraft::setCover (std::optional<EmbeddedPicture> picture, const juce::String& note)
{
    cover = std::move (picture);
    coverNote = note;
    call (onCoverChanged);
}

CdFormat CdImportDraft::format() const
{
    // AAC is used only when the setting says aac and the encoder offers it; every other case gives
    // FLAC.
    return TrackEncoder::isAacAvailable() && settings.get (settingKeys::cdFormat) == "aac" ? CdFormat::aac : CdFormat::flac;
}

void CdImportDraft::setFormat (CdFormat newFormat)
{
    settings.set (settingKeys::cdFormat, newFormat == CdFormat::aac ? "aac" : "flac");
}

bool CdImportDraft::ejectWhenDone() const
{
    return settings.getBool (settingKeys::cdEject);
}

void CdImportDraft::setEjectWhenDone (bool eject)
{
    settings.set (settingKeys::cdEject, eject ? "1" : "0");
}

juce::File CdImportDraft::baseFolder() const
{
    // A stored path that is not absolute becomes an empty File, which the next test rejects. The
    // search then falls back to the first existing library folder, and then to the user's music
    // folder.
    const juce::File chosenFolder (juce::File::isAbsolutePath (settings.get (settingKeys::cdFolder)) ? settings.get (settingKeys::cdFolder) : juce::String());
    if (chosenFolder != juce::File() && chosenFolder.isDirectory())
        return chosenFolder;
    for (const auto& path : library.folders())
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

void CdImportDraft::setBaseFolder (const juce::File& folder)
{
    settings.set (settingKeys::cdFolder, folder.getFullPathName());
    call (onFolderChanged);
}

juce::String CdImportDraft::folderNote() const
{
    const auto folder = baseFolder();
    // The extra sentence is added only when the base folder lies outside every library folder.
    return "Saved as " + folder.getFullPathName() + juce::String (juce::CharPointer_UTF8 ("/\xe2\x80\xa6"))
         + (isInside (folder, library.folders()) ? juce::String() : juce::String (". This folder will be added to your library."));
}

void CdImportDraft::setStatus (const juce::String& first, const juce::String& second)
{
    status1 = first;
    status2 = second;
    call (onStatusChanged);
}

void CdImportDraft::setFirstStatus (const juce::String& first)
{
    // Unchanged text does not call onStatusChanged; setProgress below follows the same rule.
    if (status1 != first)
    {
        status1 = first;
        call (onStatusChanged);
    }
}

void CdImportDraft::setProgress (double fraction)
{
    if (progress != fraction)
    {
        progress = fraction;
        call (onStatusChanged);
    }
}

void CdImportDraft::setMessages (const juce::StringArray& newMessages)
{
    messages = newMessages;
    call (onMessagesChanged);
}

ImportJob CdImportDraft::buildJob() const
{
    ImportJob job;
    job.album = albumText();
    job.albumArtist = albumArtistText();
    job.genre = text (Field::genre).trim();
    job.year = fieldNumber (text (Field::year));
    job.discNumber = fieldNumber (text (Field::discNumber));
    job.discCount = fieldNumber (text (Field::discCount));
    job.cover = cover;
    // Format, folder and eject are read from Settings when the job is built, not when they were
    // set.
    job.format = format();
    job.folder = baseFolder();
    job.ejectWhenDone = ejectWhenDone();
    for (const auto& track : trackList)
        if (track.ticked)
            job.tracks.push_back ({ track.tocIndex, track.number, track.title.trim(), track.artist.trim() });
    return job;
}
} // namespace zelvo
