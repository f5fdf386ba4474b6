#pragma once

#include "cd/CdText.h"
#include "cd/DiscToc.h"
#include "cd/ImportJob.h"
#include "cd/MusicBrainzRelease.h"
#include "ui/CdTrackRow.h"
#include "ui/ImportCdPage.h"
#include "ui/PillButton.h"
#include "ui/SystemFileChooser.h"

namespace zelvo
{
class Settings;
class Library;

/** What the import page shows for a disc that is ready: names, releases,
    format, folder, cover, the tracks, two status lines, the progress and
    the importer's messages. */
class ImportCdPage::Form : public juce::Component
{
public:
    Form (Settings& settings, Library& library);

    /** Empties the form for this disc and fills it from the CD-Text. */
    void setDisc (const DiscToc& toc, const CdText& text);
    /** Offers MusicBrainz's releases; `formReady` when the page is showing the form. */
    void setLookupResult (const MusicBrainzResult& result, bool formReady);
    /** index into the releases, or -1 for "None of these". */
    void chooseRelease (int index);
    void coverArrived (int forFormGeneration, const std::optional<juce::MemoryBlock>& bytes, bool importStarted);
    /** Fills album and album artist as if typed (test imports). */
    void setNames (const juce::String& album, const juce::String& albumArtist);

    bool anyTicked() const;
    juce::String albumText() const { return album.getText().trim(); }
    juce::String albumArtistText() const { return albumArtist.getText().trim(); }
    bool isCoverDownloading() const noexcept { return coverDownloading; }
    int getFormGeneration() const noexcept { return formGeneration; }
    ImportJob buildJob() const;
    juce::File baseFolder() const;

    void setEditable (bool editable);
    void setStatus (const juce::String& first, const juce::String& second);
    void setFirstStatus (const juce::String& first);
    /** -1 hides the bar. */
    void setProgress (double fraction);
    void setMessages (const juce::StringArray& messages);

    /** The release choice box's texts, for tests. */
    juce::StringArray releaseChoices() const;
    const juce::String& getCoverNote() const noexcept { return coverNote; }
    const std::optional<EmbeddedPicture>& getCover() const noexcept { return cover; }
    const juce::String& getFirstStatus() const noexcept { return status1; }

    std::function<void (const juce::String& releaseId, int formGeneration)> onFetchCover;

    int idealHeight (int width) const;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void edited();
    void refreshHints();
    void chooseCoverFile();
    void chooseFolder();
    void setCover (std::optional<EmbeddedPicture> picture, const juce::String& note);
    void showFolder();
    juce::String lookupStatus() const;

    Settings& settings;
    Library& library;

    DiscToc toc;
    CdText cdText;
    bool hadCdText = false;
    std::vector<MusicBrainzRelease> releases;
    bool releasesByDiscId = true;
    bool mbReached = true;
    int formGeneration = 0;
    bool coverDownloading = false, coverFromUser = false, namesEdited = false;
    bool applying = false; // filling fields, not the user typing

    juce::TextEditor album, albumArtist, year, genre, discNumber, discCount;
    juce::ComboBox releaseBox, formatBox;
    PillButton chooseCoverButton { "Choose image..." }, removeCoverButton { "Remove the cover" };
    PillButton selectAllButton { "Select all / none" }, folderButton { "Change..." };
    juce::ToggleButton ejectToggle { "Eject the disc when the import is done" };
    std::optional<EmbeddedPicture> cover;
    juce::Image coverImage;
    juce::String coverNote;
    juce::String folderNote;
    juce::OwnedArray<TrackRow> rows;
    juce::String status1, status2;
    double progress = -1.0;
    juce::StringArray messages;
    SystemFileChooser chooser;

    // Where paint() puts what resized() placed.
    juce::Rectangle<int> statusArea, coverArea, coverNoteArea, folderNoteArea, tracksCaption;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
};
} // namespace zelvo
