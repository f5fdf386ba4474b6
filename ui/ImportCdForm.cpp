/*
 * Lays out and paints the editing form for a read disc and keeps it in step with a CdImportDraft
 * both ways. What the user does goes straight to the draft through the editors', boxes' and rows'
 * callbacks; the draft's change callbacks call the show methods, which copy its state back into
 * the widgets. While a show method fills widgets the applying flag is set, so the change callbacks
 * this sets off are not sent back to the draft as edits. resized() records the areas that paint()
 * draws the status, cover, captions and notes into, and idealHeight() must add up the same stacks
 * that resized() takes.
 */
#include "ui/ImportCdForm.h"

#include "cd/TrackEncoder.h"
#include "metadata/ArtworkLoading.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// margin and rowHeight are used by both resized() and idealHeight(), so changing one keeps the two
// in agreement.
constexpr int margin = 32;
constexpr int rowHeight = 38;
constexpr int fieldHeight = 34;
constexpr int captionHeight = 18;
constexpr int coverSize = 180;
// ComboBox ids must be nonzero, since id 0 means nothing is selected.
constexpr int formatFlacId = 1;
constexpr int formatAacId = 2;
// Release items take ids 1 to n (index plus one), so this id stays apart from them while there are
// fewer than 1000 releases.
constexpr int noneOfTheseOffset = 1000;

// The six header fields, walked to create, fill and lock their editors in one loop each.
constexpr CdImportDraft::Field allFields[] = { CdImportDraft::Field::album, CdImportDraft::Field::albumArtist,
                                               CdImportDraft::Field::year, CdImportDraft::Field::genre,
                                               CdImportDraft::Field::discNumber, CdImportDraft::Field::discCount };
} // namespace

ImportCdPage::Form::Form (CdImportDraft& importDraft)
    : draft (importDraft)
{
    const auto& theme = Theme::get();
    for (const auto which : allFields)
    {
        auto& field = editorFor (which);
        field.setFont (theme.font (14.0f, FontWeight::Regular));
        field.setIndents (8, 7);
        // The editor is captured by reference; it is a member, so it lives as long as the form.
        // Changing the album artist also updates every row's hint.
        field.onTextChange = [this, which, &field]
        {
            if (applying)
                return;
            draft.edit (which, field.getText());
            if (which == CdImportDraft::Field::albumArtist)
                refreshHints();
        };
        addAndMakeVisible (field);
    }
    album.setTooltip ("The album's name; it names the folder the songs go in");
    albumArtist.setTooltip ("The album artist; it names the folder above the album's");
    // Year takes up to four digits; disc number and count up to two each.
    year.setInputRestrictions (4, "0123456789");
    discNumber.setInputRestrictions (2, "0123456789");
    discCount.setInputRestrictions (2, "0123456789");

    releaseBox.setTextWhenNothingSelected ("Choose to fill in the names");
    releaseBox.setTextWhenNoChoicesAvailable ("No MusicBrainz releases");
    releaseBox.setTooltip ("Releases MusicBrainz knows for this disc");
    // Stays disabled until showReleases enables it from the draft's isReleaseChoiceOpen().
    releaseBox.setEnabled (false);
    releaseBox.onChange = [this]
    {
        if (applying)
            return;
        // Id 1000 means none of these; any other positive id k picks release k - 1, so id 3 picks
        // release 2; id 0, as after a clear, changes nothing.
        const int id = releaseBox.getSelectedId();
        if (id == noneOfTheseOffset)
            draft.chooseRelease (CdImportDraft::noneOfThese);
        else if (id > 0)
            draft.chooseRelease (id - 1);
    };
    addAndMakeVisible (releaseBox);

    formatBox.addItem (TrackEncoder::label (CdFormat::flac), formatFlacId);
    formatBox.addItem (TrackEncoder::label (CdFormat::aac), formatAacId);
    // AAC can't be picked when the encoder isn't available, though the draft's format still
    // decides the first selection.
    formatBox.setItemEnabled (formatAacId, TrackEncoder::isAacAvailable());
    // No notification, so setting the starting choice isn't written back to the draft.
    formatBox.setSelectedId (draft.format() == CdFormat::aac ? formatAacId : formatFlacId, juce::dontSendNotification);
    // Any id other than the AAC one counts as FLAC.
    formatBox.onChange = [this] { draft.setFormat (formatBox.getSelectedId() == formatAacId ? CdFormat::aac : CdFormat::flac); };
    formatBox.setTooltip ("What the tracks are saved as");
    addAndMakeVisible (formatBox);

    chooseCoverButton.onClick = [this] { chooseCoverFile(); };
    chooseCoverButton.setTooltip ("Choose an image file as the album's cover");
    removeCoverButton.onClick = [this] { draft.removeCover(); };
    removeCoverButton.setTooltip ("Import without a cover");
    addAndMakeVisible (chooseCoverButton);
    addAndMakeVisible (removeCoverButton);

    selectAllButton.onClick = [this] { draft.tickAllOrNone(); };
    selectAllButton.setTooltip ("Tick every track, or none");
    addAndMakeVisible (selectAllButton);

    folderButton.onClick = [this] { chooseFolder(); };
    folderButton.setTooltip ("Where imported CDs go");
    addAndMakeVisible (folderButton);

    ejectToggle.setToggleState (draft.ejectWhenDone(), juce::dontSendNotification);
    ejectToggle.onClick = [this] { draft.setEjectWhenDone (ejectToggle.getToggleState()); };
    addAndMakeVisible (ejectToggle);

    // Each draft callback refreshes only the part of the form it concerns.
    draft.onDiscChanged = [this] { showDisc(); };
    draft.onNamesChanged = [this] { showNames(); };
    draft.onTicksChanged = [this] { showTicks(); };
    draft.onReleasesChanged = [this] { showReleases(); };
    draft.onCoverChanged = [this] { showCover(); };
    draft.onFolderChanged = [this] { showFolder(); };
    // Only the status area repaints, since paint() reads the status lines and progress straight
    // from the draft.
    draft.onStatusChanged = [this] { repaint (statusArea); };
    draft.onMessagesChanged = [this] { showMessages(); };

    // Only the cover and folder are shown now; the rest is filled by showDisc() when the draft
    // reports a disc.
    showCover();
    showFolder();
}

ImportCdPage::Form::~Form()
{
    // Clears every callback the constructor set, because they all capture this, so the draft can't
    // call into a destroyed form.
    for (auto* callback : { &draft.onDiscChanged, &draft.onNamesChanged, &draft.onTicksChanged, &draft.onReleasesChanged,
                            &draft.onCoverChanged, &draft.onFolderChanged, &draft.onStatusChanged, &draft.onMessagesChanged })
        *callback = nullptr;
}

// discCount is also the result for any value outside the listed cases.
juce::TextEditor& ImportCdPage::Form::editorFor (CdImportDraft::Field field)
{
    switch (field)
    {
        case CdImportDraft::Field::album: return album;
        case CdImportDraft::Field::albumArtist: return albumArtist;
        case CdImportDraft::Field::year: return year;
        case CdImportDraft::Field::genre: return genre;
        case CdImportDraft::Field::discNumber: return discNumber;
        case CdImportDraft::Field::discCount: break;
    }
    return discCount;
}

void ImportCdPage::Form::showDisc()
{
    // Rebuilds every row from scratch; the OwnedArray deletes the old rows, and with them the
    // lambdas that captured them.
    rows.clear();
    const auto& tracks = draft.tracks();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& track = tracks[i];
        auto* row = rows.add (new TrackRow (track.tocIndex, track.number, track.seconds));
        // A row's index is its track's index in draft.tracks(); showNames and showTicks pair rows
        // and tracks by this position.
        const int index = (int) i;
        row->onEdit = [this, row, index]
        {
            // Skipped while applying, so names that showNames() puts into a row aren't sent back
            // as an edit.
            if (! applying)
                draft.editTrack (index, row->title.getText(), row->artist.getText());
        };
        row->onTick = [this, row, index] { draft.setTicked (index, row->isTicked()); };
        // New rows take the form's current editable state, so rows built during an import stay
        // locked.
        row->setEditable (editable);
        addAndMakeVisible (row);
    }
    // A new disc can change everything, so every show method runs.
    showNames();
    showTicks();
    showReleases();
    showCover();
    showFolder();
    showMessages();
}

void ImportCdPage::Form::showNames()
{
    // The applying bracket covers every setText below; the hints are refreshed after it because
    // they depend on the album artist text just set.
    applying = true;
    for (const auto which : allFields)
        editorFor (which).setText (draft.text (which), false);
    const auto& tracks = draft.tracks();
    // Bounded by both counts, so a row list and track list of different lengths can't index past
    // either.
    for (int r = 0; r < rows.size() && r < (int) tracks.size(); ++r)
    {
        rows[r]->title.setText (tracks[(size_t) r].title, false);
        rows[r]->artist.setText (tracks[(size_t) r].artist, false);
    }
    applying = false;
    refreshHints();
}

void ImportCdPage::Form::showTicks()
{
    const auto& tracks = draft.tracks();
    for (int r = 0; r < rows.size() && r < (int) tracks.size(); ++r)
        if (rows[r]->isTicked() != tracks[(size_t) r].ticked)
            rows[r]->setTicked (tracks[(size_t) r].ticked);
}

void ImportCdPage::Form::showReleases()
{
    const auto& releases = draft.releases();
    applying = true;
    // The none-of-these entry is added only when there is at least one release, so an empty list
    // shows the no-releases text instead.
    releaseBox.clear (juce::dontSendNotification);
    if (! releases.empty())
    {
        for (size_t i = 0; i < releases.size(); ++i)
            releaseBox.addItem (releases[i].displayLabel(), (int) i + 1);
        releaseBox.addItem ("None of these: type the names in", noneOfTheseOffset);
    }
    // A chosen index selects its id (index plus one); noneOfThese selects its entry only when
    // releases exist; otherwise nothing is selected and the prompt text shows.
    const int chosen = draft.chosenRelease();
    if (chosen >= 0)
        releaseBox.setSelectedId (chosen + 1, juce::dontSendNotification);
    else if (chosen == CdImportDraft::noneOfThese && ! releases.empty())
        releaseBox.setSelectedId (noneOfTheseOffset, juce::dontSendNotification);
    applying = false;
    releaseBox.setEnabled (draft.isReleaseChoiceOpen());
    repaint();
}

void ImportCdPage::Form::showCover()
{
    const auto& cover = draft.getCover();
    // The cover bytes are decoded whenever the cover changes; no cover leaves an invalid image,
    // and paint() then draws the disc glyph in the empty frame.
    coverImage = cover.has_value() ? decodeImage (cover->data) : juce::Image();
    chooseCoverButton.setButtonText (cover.has_value() ? "Change..." : "Choose image...");
    removeCoverButton.setEnabled (cover.has_value());
    resized();
    repaint();
}

void ImportCdPage::Form::showFolder()
{
    folderNote = draft.folderNote();
    repaint();
}

void ImportCdPage::Form::showMessages()
{
    // Each message adds 20 pixels to the status area, so the form resizes itself to its ideal
    // height; resized() is called too, since setSize alone doesn't call it when the size stays the
    // same.
    setSize (getWidth(), idealHeight (getWidth()));
    resized();
    repaint();
}

void ImportCdPage::Form::chooseFolder()
{
    SystemFileChooser::Request request;
    request.title = "Where imported CDs go";
    request.folder = true;
    request.startFolder = draft.baseFolder();
    // The chooser answers later, so a SafePointer stops the callback if the form has gone; an
    // empty File is skipped.
    juce::Component::SafePointer<Form> safe (this);
    chooser.open (request, [safe] (const juce::File& folder)
    {
        if (safe != nullptr && folder != juce::File())
            safe->draft.setBaseFolder (folder);
    });
}

void ImportCdPage::Form::chooseCoverFile()
{
    SystemFileChooser::Request request;
    request.title = "Choose a cover image";
    request.startFolder = draft.baseFolder();
    request.filterName = "Images";
    request.patterns = { "*.jpg", "*.jpeg", "*.png" };
    juce::Component::SafePointer<Form> safe (this);
    chooser.open (request, [safe] (const juce::File& file)
    {
        if (safe != nullptr && file != juce::File())
            safe->draft.useCoverFile (file);
    });
}

void ImportCdPage::Form::refreshHints()
{
    // Every row gets the current album artist text as its hint.
    for (auto* row : rows)
        row->setAlbumArtistHint (albumArtist.getText());
}

void ImportCdPage::Form::setEditable (bool shouldBeEditable)
{
    editable = shouldBeEditable;
    for (const auto which : allFields)
        editorFor (which).setReadOnly (! editable);
    // These follow editable alone; the release box and remove button below also need the draft to
    // have a release choice or a cover.
    for (auto* c : std::initializer_list<juce::Component*> { &formatBox, &chooseCoverButton, &selectAllButton, &folderButton, &ejectToggle })
        c->setEnabled (editable);
    releaseBox.setEnabled (editable && draft.hasReleaseChoice());
    removeCoverButton.setEnabled (editable && draft.getCover().has_value());
    for (auto* row : rows)
        row->setEditable (editable);
}

// Texts come in item order, including the none-of-these entry when it is present.
juce::StringArray ImportCdPage::Form::releaseChoices() const
{
    juce::StringArray texts;
    for (int i = 0; i < releaseBox.getNumItems(); ++i)
        texts.add (releaseBox.getItemText (i));
    return texts;
}

// The width is ignored. The sum is the status area (64 plus 20 per message), the cover block
// (coverSize plus 110), 44 for the 8-pixel gap and 36-pixel tracks header, the rows and a bottom
// margin; with two messages and ten tracks that is 104 + 290 + 44 + 380 + 32 = 850.
int ImportCdPage::Form::idealHeight (int) const
{
    const int statusHeight = 64 + draft.getMessages().size() * 20;
    return statusHeight + coverSize + 110 + 44 + rows.size() * rowHeight + margin;
}

void ImportCdPage::Form::resized()
{
    // The margin applies only at the sides; the top and bottom are left to the stacks below.
    auto bounds = getLocalBounds().reduced (margin, 0);
    // Captions are rebuilt on each layout, since paint() draws exactly what is in this list.
    captions.clear();

    statusArea = bounds.removeFromTop (64 + draft.getMessages().size() * 20);

    auto top = bounds.removeFromTop (coverSize + 110);
    auto left = top.removeFromLeft (coverSize);
    coverArea = left.removeFromTop (coverSize);
    left.removeFromTop (8);
    chooseCoverButton.setBounds (left.removeFromTop (32).withWidth (coverSize));
    left.removeFromTop (6);
    removeCoverButton.setBounds (left.removeFromTop (32).withWidth (coverSize));
    coverNoteArea = left.withHeight (20);
    top.removeFromLeft (24);

    // Places one captioned control: width 0 takes all that is left of the row, the caption strip
    // sits above the field, and a 12-pixel gap follows.
    auto field = [this] (juce::Rectangle<int>& row, int width, juce::Component& c, const juce::String& caption)
    {
        auto area = width > 0 ? row.removeFromLeft (width) : row;
        captions.push_back ({ caption, area.removeFromTop (captionHeight) });
        c.setBounds (area.removeFromTop (fieldHeight));
        row.removeFromLeft (12);
    };

    auto line = top.removeFromTop (captionHeight + fieldHeight + 8);
    field (line, 0, releaseBox, "MusicBrainz");
    line = top.removeFromTop (captionHeight + fieldHeight + 8);
    // Album takes half the line less the gap; a 600-pixel line gives 294.
    const int half = (line.getWidth() - 12) / 2;
    field (line, half, album, "Album");
    field (line, 0, albumArtist, "Album artist");
    line = top.removeFromTop (captionHeight + fieldHeight + 8);
    field (line, 70, year, "Year");
    field (line, 50, discNumber, "Disc");
    field (line, 50, discCount, "of");
    // 194 is the year, disc and of widths with the two gaps between them (70 + 12 + 50 + 12 + 50);
    // with half at 294 genre gets 100, and it never gets less than 100.
    field (line, juce::jmax (100, half - 194), genre, "Genre");
    field (line, 0, formatBox, "Format");
    line = top.removeFromTop (captionHeight + fieldHeight + 8);
    {
        auto area = line;
        captions.push_back ({ "Where imported CDs go", area.removeFromTop (captionHeight) });
        auto controls = area.removeFromTop (fieldHeight);
        folderButton.setBounds (controls.removeFromLeft (110));
        controls.removeFromLeft (12);
        // The eject toggle takes the right half of what is left, at most 330 pixels, and the
        // folder note fills the space between.
        ejectToggle.setBounds (controls.removeFromRight (juce::jmin (330, controls.getWidth() / 2)));
        folderNoteArea = controls;
    }

    bounds.removeFromTop (8);
    auto header = bounds.removeFromTop (36);
    // The select-all button gets its ideal width at the header's right; the rest holds the Tracks
    // caption.
    selectAllButton.setBounds (header.removeFromRight (selectAllButton.idealWidth()).reduced (0, 2));
    tracksCaption = header;
    // Rows stack at rowHeight each, matching the rows term in idealHeight().
    for (auto* row : rows)
        row->setBounds (bounds.removeFromTop (rowHeight));
}

void ImportCdPage::Form::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& p = theme.palette();

    // Status lines, progress and the importer's messages.
    auto status = statusArea;
    g.setFont (theme.font (15.0f, FontWeight::Medium));
    g.setColour (p.text);
    g.drawFittedText (draft.getFirstStatus(), status.removeFromTop (22), juce::Justification::centredLeft, 1);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.setColour (p.textDim);
    g.drawFittedText (draft.getSecondStatus(), status.removeFromTop (20), juce::Justification::centredLeft, 1);
    // The bar is 6 pixels tall inside a 14-pixel strip, moved down 4 to sit in its middle.
    auto bar = status.removeFromTop (14).withHeight (6).translated (0, 4);
    const auto progress = draft.getProgress();
    // A negative progress hides the bar; otherwise the fill is clamped to 0–1, so 0.25 of a
    // 400-pixel bar fills 100 pixels.
    if (progress >= 0.0)
    {
        g.setColour (p.track);
        g.fillRoundedRectangle (bar.toFloat(), 3.0f);
        g.setColour (p.accent);
        g.fillRoundedRectangle (bar.withWidth ((int) std::round (bar.getWidth() * juce::jlimit (0.0, 1.0, progress))).toFloat(), 3.0f);
    }
    g.setColour (p.text);
    for (const auto& message : draft.getMessages())
        g.drawFittedText (message, status.removeFromTop (20), juce::Justification::centredLeft, 1);

    // The cover, or an empty frame with the disc glyph.
    g.setColour (p.field);
    g.fillRoundedRectangle (coverArea.toFloat(), 8.0f);
    if (coverImage.isValid())
        g.drawImage (coverImage, coverArea.toFloat(), juce::RectanglePlacement::centred);
    else
    {
        g.setColour (p.textDim);
        g.setFont (theme.iconFont (64.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0xE019), coverArea, juce::Justification::centred);
    }
    g.setFont (theme.font (12.0f, FontWeight::Regular));
    g.setColour (p.textDim);
    // The cover note may wrap to two lines, so it gets 34 pixels of height.
    g.drawFittedText (draft.getCoverNote(), coverNoteArea.withHeight (34), juce::Justification::topLeft, 2);

    for (const auto& [caption, area] : captions)
        g.drawText (caption, area, juce::Justification::centredLeft);
    g.drawFittedText (folderNote, folderNoteArea, juce::Justification::centredLeft, 2);

    g.setFont (theme.font (15.0f, FontWeight::Medium));
    g.setColour (p.text);
    g.drawText ("Tracks", tracksCaption, juce::Justification::centredLeft);
    g.setColour (p.divider);
    // The divider runs from the caption's left edge to the right margin.
    g.drawHorizontalLine (tracksCaption.getBottom(), (float) tracksCaption.getX(), (float) (getWidth() - margin));
}
} // namespace zelvo
