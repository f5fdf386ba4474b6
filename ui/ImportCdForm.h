#pragma once

#include "ui/CdImportDraft.h"
#include "ui/CdTrackRow.h"
#include "ui/ImportCdPage.h"
#include "ui/PillButton.h"
#include "ui/SystemFileChooser.h"

namespace zelvo
{
/** What the import page shows for a disc that is ready: names, releases,
    format, folder, cover, the tracks, two status lines, the progress and
    the importer's messages. It shows the draft and hands what the user
    does to it. */
class ImportCdPage::Form : public juce::Component
{
public:
    explicit Form (CdImportDraft& draft);
    ~Form() override;

    void setEditable (bool editable);

    /** The release choice box's texts, for tests. */
    juce::StringArray releaseChoices() const;

    int idealHeight (int width) const;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextEditor& editorFor (CdImportDraft::Field field);
    void showDisc();
    void showNames();
    void showTicks();
    void showReleases();
    void showCover();
    void showFolder();
    void showMessages();
    void refreshHints();
    void chooseCoverFile();
    void chooseFolder();

    CdImportDraft& draft;
    bool applying = false; // filling fields, not the user typing
    bool editable = true;

    juce::TextEditor album, albumArtist, year, genre, discNumber, discCount;
    juce::ComboBox releaseBox, formatBox;
    PillButton chooseCoverButton { "Choose image..." }, removeCoverButton { "Remove the cover" };
    PillButton selectAllButton { "Select all / none" }, folderButton { "Change..." };
    juce::ToggleButton ejectToggle { "Eject the disc when the import is done" };
    juce::Image coverImage;
    juce::String folderNote;
    juce::OwnedArray<TrackRow> rows;
    SystemFileChooser chooser;

    // Where paint() puts what resized() placed.
    juce::Rectangle<int> statusArea, coverArea, coverNoteArea, folderNoteArea, tracksCaption;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
};
} // namespace zelvo
