#pragma once

#include "cd/CdText.h"
#include "cd/DiscToc.h"
#include "cd/ImportJob.h"
#include "cd/MusicBrainzRelease.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zelvo
{
class Settings;
class Library;

/** The import of one disc as the user is shaping it: the names from
    CD-Text, MusicBrainz or typing, the chosen release, the cover, the
    ticked tracks, format and folder, the two status lines, the progress and
    the importer's messages; and the job they make. It knows nothing of how
    the import page shows it, and tells it what changed through its on...
    callbacks. */
class CdImportDraft
{
public:
    enum class Field
    {
        album,
        albumArtist,
        year,
        genre,
        discNumber,
        discCount
    };

    struct Track
    {
        int tocIndex = 0;
        int number = 0;
        double seconds = 0.0;
        juce::String title, artist; // an empty artist is the album artist
        bool ticked = true;
    };

    /** `chosenRelease()` when nothing is chosen, and when "None of these" is. */
    static constexpr int nothingChosen = -2;
    static constexpr int noneOfThese = -1;

    CdImportDraft (Settings& settings, Library& library);

    /** Starts afresh for this disc, with the names from its CD-Text. */
    void setDisc (const DiscToc& toc, const CdText& text);
    /** Offers MusicBrainz's releases; `formReady` when the page is showing the form. */
    void setLookupResult (const MusicBrainzResult& result, bool formReady);
    /** index into the releases, or noneOfThese. */
    void chooseRelease (int index);
    /** The front cover asked for by `onFetchCover`; dropped unless it is for this draft's generation. */
    void coverArrived (int forGeneration, const std::optional<juce::MemoryBlock>& bytes, bool importStarted);
    /** Fills album and album artist as if typed (test imports). */
    void setNames (const juce::String& album, const juce::String& albumArtist);

    /** The user typed into a field, or into a track's title or artist. */
    void edit (Field field, const juce::String& text);
    void editTrack (int row, const juce::String& title, const juce::String& artist);
    void setTicked (int row, bool ticked);
    /** Ticks every track, or none when all are ticked. */
    void tickAllOrNone();

    const juce::String& text (Field field) const noexcept { return fields[(size_t) field]; }
    const std::vector<Track>& tracks() const noexcept { return trackList; }
    bool anyTicked() const;
    juce::String albumText() const { return text (Field::album).trim(); }
    juce::String albumArtistText() const { return text (Field::albumArtist).trim(); }

    const std::vector<MusicBrainzRelease>& releases() const noexcept { return releaseList; }
    /** The release shown as chosen: an index, noneOfThese or nothingChosen. */
    int chosenRelease() const noexcept { return chosen; }
    /** Whether the release choice is open right after the answer. */
    bool isReleaseChoiceOpen() const noexcept { return releaseChoiceOpen; }
    /** Whether there is a choice worth offering: not for one release found by disc id. */
    bool hasReleaseChoice() const;

    /** Uses an image file as the cover, or says in the cover note why not. */
    void useCoverFile (const juce::File& file);
    void removeCover();
    const std::optional<EmbeddedPicture>& getCover() const noexcept { return cover; }
    const juce::String& getCoverNote() const noexcept { return coverNote; }
    bool isCoverDownloading() const noexcept { return coverDownloading; }
    int getFormGeneration() const noexcept { return formGeneration; }

    CdFormat format() const;
    void setFormat (CdFormat format);
    bool ejectWhenDone() const;
    void setEjectWhenDone (bool eject);
    /** Where imported CDs go: the chosen folder, else the first library folder, else Music. */
    juce::File baseFolder() const;
    void setBaseFolder (const juce::File& folder);
    /** The line beside the folder button. */
    juce::String folderNote() const;

    void setStatus (const juce::String& first, const juce::String& second);
    void setFirstStatus (const juce::String& first);
    const juce::String& getFirstStatus() const noexcept { return status1; }
    const juce::String& getSecondStatus() const noexcept { return status2; }
    /** -1 hides the bar. */
    void setProgress (double fraction);
    double getProgress() const noexcept { return progress; }
    void setMessages (const juce::StringArray& messages);
    const juce::StringArray& getMessages() const noexcept { return messages; }

    ImportJob buildJob() const;

    /** A new disc: the tracks are new, and so is everything else. */
    std::function<void()> onDiscChanged;
    /** Names were filled in, not typed: the fields show them afresh. */
    std::function<void()> onNamesChanged;
    /** Ticks changed. */
    std::function<void()> onTicksChanged;
    std::function<void()> onReleasesChanged;
    std::function<void()> onCoverChanged;
    std::function<void()> onFolderChanged;
    /** Status lines or progress changed; `onMessagesChanged` when the messages did (the form grows). */
    std::function<void()> onStatusChanged;
    std::function<void()> onMessagesChanged;
    /** A release with a front cover was chosen: fetch it, and hand it to coverArrived with this generation. */
    std::function<void (const juce::String& releaseId, int formGeneration)> onFetchCover;

private:
    void setCover (std::optional<EmbeddedPicture> picture, const juce::String& note);
    void dropCover();
    static void call (const std::function<void()>& callback);

    Settings& settings;
    Library& library;

    CdText cdText;
    bool hadCdText = false;
    std::array<juce::String, 6> fields;
    std::vector<Track> trackList;
    std::vector<MusicBrainzRelease> releaseList;
    bool releasesByDiscId = true;
    int chosen = nothingChosen;
    bool releaseChoiceOpen = false;
    int formGeneration = 0;
    bool coverDownloading = false, coverFromUser = false, namesEdited = false;
    std::optional<EmbeddedPicture> cover;
    juce::String coverNote;
    juce::String status1, status2;
    double progress = -1.0;
    juce::StringArray messages;
};
} // namespace zelvo
