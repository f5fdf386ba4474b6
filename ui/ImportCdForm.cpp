#include "ui/ImportCdForm.h"

#include "cd/TrackEncoder.h"
#include "core/Settings.h"
#include "core/SettingsKeys.h"
#include "library/Library.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/CoverImageFile.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int margin = 32;
constexpr int rowHeight = 38;
constexpr int fieldHeight = 34;
constexpr int captionHeight = 18;
constexpr int coverSize = 180;
constexpr int formatFlacId = 1;
constexpr int formatAacId = 2;
constexpr int noneOfTheseOffset = 1000;

const juce::String typeNamesText = "Type the names in. They're written into each file.";

int fieldNumber (const juce::TextEditor& field)
{
    const auto text = field.getText().trim();
    return text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() <= 6 ? text.getIntValue() : 0;
}

bool isInside (const juce::File& folder, const juce::StringArray& libraryFolders)
{
    for (const auto& path : libraryFolders)
    {
        const juce::File root (path);
        if (folder == root || folder.isAChildOf (root))
            return true;
    }
    return false;
}
} // namespace

ImportCdPage::Form::Form (Settings& settingsStore, Library& songLibrary)
    : settings (settingsStore), library (songLibrary)
{
    const auto& theme = Theme::get();
    for (auto* field : { &album, &albumArtist, &year, &genre, &discNumber, &discCount })
    {
        field->setFont (theme.font (14.0f, FontWeight::Regular));
        field->setIndents (8, 7);
        field->onTextChange = [this] { edited(); };
        addAndMakeVisible (*field);
    }
    album.setTooltip ("The album's name; it names the folder the songs go in");
    albumArtist.setTooltip ("The album artist; it names the folder above the album's");
    year.setInputRestrictions (4, "0123456789");
    discNumber.setInputRestrictions (2, "0123456789");
    discCount.setInputRestrictions (2, "0123456789");
    albumArtist.onTextChange = [this]
    {
        edited();
        refreshHints();
    };

    releaseBox.setTextWhenNothingSelected ("Choose to fill in the names");
    releaseBox.setTextWhenNoChoicesAvailable ("No MusicBrainz releases");
    releaseBox.setTooltip ("Releases MusicBrainz knows for this disc");
    releaseBox.setEnabled (false);
    releaseBox.onChange = [this]
    {
        if (applying)
            return;
        const int id = releaseBox.getSelectedId();
        if (id == noneOfTheseOffset)
            chooseRelease (-1);
        else if (id > 0)
            chooseRelease (id - 1);
    };
    addAndMakeVisible (releaseBox);

    formatBox.addItem (TrackEncoder::label (CdFormat::flac), formatFlacId);
    formatBox.addItem (TrackEncoder::label (CdFormat::aac), formatAacId);
    const bool aac = TrackEncoder::isAacAvailable();
    formatBox.setItemEnabled (formatAacId, aac);
    formatBox.setSelectedId (aac && settings.get (settingKeys::cdFormat) == "aac" ? formatAacId : formatFlacId, juce::dontSendNotification);
    formatBox.onChange = [this]
    {
        settings.set (settingKeys::cdFormat, formatBox.getSelectedId() == formatAacId ? "aac" : "flac");
    };
    formatBox.setTooltip ("What the tracks are saved as");
    addAndMakeVisible (formatBox);

    chooseCoverButton.onClick = [this] { chooseCoverFile(); };
    chooseCoverButton.setTooltip ("Choose an image file as the album's cover");
    removeCoverButton.onClick = [this]
    {
        coverFromUser = true;
        setCover (std::nullopt, "No cover.");
    };
    removeCoverButton.setTooltip ("Import without a cover");
    addAndMakeVisible (chooseCoverButton);
    addAndMakeVisible (removeCoverButton);

    selectAllButton.onClick = [this]
    {
        const bool tickAll = ! std::all_of (rows.begin(), rows.end(), [] (TrackRow* r) { return r->isTicked(); });
        for (auto* row : rows)
            row->setTicked (tickAll);
    };
    selectAllButton.setTooltip ("Tick every track, or none");
    addAndMakeVisible (selectAllButton);

    folderButton.onClick = [this] { chooseFolder(); };
    folderButton.setTooltip ("Where imported CDs go");
    addAndMakeVisible (folderButton);

    ejectToggle.setToggleState (settings.getBool (settingKeys::cdEject), juce::dontSendNotification);
    ejectToggle.onClick = [this] { settings.set (settingKeys::cdEject, ejectToggle.getToggleState() ? "1" : "0"); };
    addAndMakeVisible (ejectToggle);

    showFolder();
}

juce::File ImportCdPage::Form::baseFolder() const
{
    const juce::File chosen (juce::File::isAbsolutePath (settings.get (settingKeys::cdFolder)) ? settings.get (settingKeys::cdFolder) : juce::String());
    if (chosen != juce::File() && chosen.isDirectory())
        return chosen;
    for (const auto& path : library.folders())
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            return juce::File (path);
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory);
}

void ImportCdPage::Form::showFolder()
{
    const auto folder = baseFolder();
    folderNote = "Saved as " + folder.getFullPathName() + juce::String (juce::CharPointer_UTF8 ("/\xe2\x80\xa6"))
               + (isInside (folder, library.folders()) ? juce::String() : juce::String (". This folder will be added to your library."));
    repaint();
}

void ImportCdPage::Form::chooseFolder()
{
    SystemFileChooser::Request request;
    request.title = "Where imported CDs go";
    request.folder = true;
    request.startFolder = baseFolder();
    juce::Component::SafePointer<Form> safe (this);
    chooser.open (request, [safe] (const juce::File& folder)
    {
        if (safe == nullptr || folder == juce::File())
            return;
        safe->settings.set (settingKeys::cdFolder, folder.getFullPathName());
        safe->showFolder();
    });
}

void ImportCdPage::Form::chooseCoverFile()
{
    SystemFileChooser::Request request;
    request.title = "Choose a cover image";
    request.startFolder = baseFolder();
    request.filterName = "Images";
    request.patterns = { "*.jpg", "*.jpeg", "*.png" };
    juce::Component::SafePointer<Form> safe (this);
    chooser.open (request, [safe] (const juce::File& file)
    {
        if (safe == nullptr || file == juce::File())
            return;
        auto chosen = CoverImageFile::read (file);
        if (! chosen)
        {
            safe->coverNote = "That file isn't an image ZELVO can read.";
            safe->repaint();
            return;
        }
        safe->coverFromUser = true;
        safe->setCover (std::move (chosen->picture), "Your own image");
    });
}

void ImportCdPage::Form::setCover (std::optional<EmbeddedPicture> picture, const juce::String& note)
{
    cover = std::move (picture);
    coverImage = cover.has_value() ? decodeImage (cover->data) : juce::Image();
    coverNote = note;
    chooseCoverButton.setButtonText (cover.has_value() ? "Change..." : "Choose image...");
    removeCoverButton.setEnabled (cover.has_value());
    resized();
    repaint();
}

void ImportCdPage::Form::setDisc (const DiscToc& discToc, const CdText& text)
{
    toc = discToc;
    cdText = text;
    releases.clear();
    applying = true;
    releaseBox.clear (juce::dontSendNotification);
    releaseBox.setEnabled (false);
    rows.clear();
    ++formGeneration;
    coverDownloading = false;
    namesEdited = false;
    coverFromUser = false;
    setCover (std::nullopt, {});
    for (auto* field : { &album, &albumArtist, &year, &genre, &discNumber, &discCount })
        field->setText ({}, false);

    const auto discPerformer = text.performer (0);
    for (size_t i = 0; i < toc.tracks.size(); ++i)
    {
        const auto& track = toc.tracks[i];
        if (! track.audio)
            continue;
        auto* row = rows.add (new TrackRow ((int) i, track.number, toc.trackSeconds ((int) i)));
        row->title.setText (text.title (track.number), false);
        const auto performer = text.performer (track.number);
        if (performer != discPerformer)
            row->artist.setText (performer, false);
        row->onEdit = [this] { edited(); };
        addAndMakeVisible (row);
    }
    album.setText (text.title (0), false);
    albumArtist.setText (discPerformer, false);
    applying = false;
    refreshHints();

    hadCdText = ! text.isEmpty();
    status2 = hadCdText ? "Names from the disc itself (CD-Text)." : "";
    status1 = "Looking the disc up on MusicBrainz...";
    progress = -1.0;
    messages.clear();
    showFolder();
    resized();
    repaint();
}

void ImportCdPage::Form::setNames (const juce::String& albumName, const juce::String& artistName)
{
    album.setText (albumName, false);
    albumArtist.setText (artistName, false);
    namesEdited = true;
    refreshHints();
}

void ImportCdPage::Form::setLookupResult (const MusicBrainzResult& result, bool formReady)
{
    releases = result.releases;
    releasesByDiscId = result.byDiscId;
    mbReached = result.reached;
    applying = true;
    releaseBox.clear (juce::dontSendNotification);
    applying = false;

    // Once the import has started, the status lines belong to it.
    if (releases.empty())
    {
        if (formReady && ! result.reached)
            status1 = "Couldn't reach MusicBrainz. Type the names in, or take the disc out and put it back to try again.";
        else if (formReady && hadCdText)
            status1 = "Names from the disc itself (CD-Text).";
        else if (formReady)
            status1 = "MusicBrainz doesn't know this disc (your own CDs won't be there), so type the names in. They're written into each file.";
        releaseBox.setEnabled (false);
        repaint();
        return;
    }

    for (size_t i = 0; i < releases.size(); ++i)
        releaseBox.addItem (releases[i].displayLabel(), (int) i + 1);
    releaseBox.addItem ("None of these: type the names in", noneOfTheseOffset);
    releaseBox.setEnabled (true);

    if (formReady && ! namesEdited)
    {
        applying = true;
        releaseBox.setSelectedId (1, juce::dontSendNotification);
        applying = false;
        chooseRelease (0);
        releaseBox.setEnabled (! (releases.size() == 1 && releasesByDiscId));
    }
    else if (formReady)
    {
        status1 = "MusicBrainz found this disc. Choose it above to fill in its names; that replaces what's typed here.";
    }
    repaint();
}

void ImportCdPage::Form::chooseRelease (int index)
{
    if (index < 0 || index >= (int) releases.size())
    {
        status1 = typeNamesText;
        if (! coverFromUser)
        {
            ++formGeneration;
            coverDownloading = false;
            setCover (std::nullopt, {});
        }
        repaint();
        return;
    }

    const auto& release = releases[(size_t) index];
    applying = true;
    album.setText (release.title, false);
    albumArtist.setText (release.artist, false);
    year.setText (release.date.substring (0, 4), false);
    const bool several = release.discCount >= 2;
    discNumber.setText (several ? juce::String (release.discPosition) : juce::String(), false);
    discCount.setText (several ? juce::String (release.discCount) : juce::String(), false);
    for (int r = 0; r < rows.size() && r < (int) release.tracks.size(); ++r)
    {
        const auto& track = release.tracks[(size_t) r];
        rows[r]->title.setText (track.title, false);
        rows[r]->artist.setText (track.artist != release.artist ? track.artist : juce::String(), false);
    }
    applying = false;
    namesEdited = false;
    refreshHints();

    if (! releasesByDiscId)
        status1 = "A possible match from MusicBrainz, by the track lengths. Check the names before importing.";
    else if (releases.size() == 1)
        status1 = "Names from MusicBrainz.";
    else
        status1 = "Names from MusicBrainz. It knows " + juce::String ((int) releases.size())
                + " releases of this disc; choose yours above if this isn't it.";

    if (! coverFromUser)
    {
        ++formGeneration;
        coverDownloading = false;
        setCover (std::nullopt, {});
        if (release.hasFrontCover)
        {
            coverNote = "Fetching the cover...";
            coverDownloading = true;
            if (onFetchCover)
                onFetchCover (release.id, formGeneration);
        }
    }
    repaint();
}

void ImportCdPage::Form::coverArrived (int forFormGeneration, const std::optional<juce::MemoryBlock>& bytes, bool importStarted)
{
    if (forFormGeneration != formGeneration)
        return;
    coverDownloading = false;
    if (importStarted)
    {
        coverNote = "No cover: the import started before it arrived.";
        repaint();
        return;
    }
    if (bytes.has_value())
        setCover (EmbeddedPicture { *bytes, "image/jpeg" }, "Cover from the Cover Art Archive");
    else
        setCover (std::nullopt, "No cover found; choose one if you like.");
}

void ImportCdPage::Form::edited()
{
    if (applying)
        return;
    namesEdited = true;
}

void ImportCdPage::Form::refreshHints()
{
    for (auto* row : rows)
        row->setAlbumArtistHint (albumArtist.getText());
}

bool ImportCdPage::Form::anyTicked() const
{
    return std::any_of (rows.begin(), rows.end(), [] (TrackRow* r) { return r->isTicked(); });
}

ImportJob ImportCdPage::Form::buildJob() const
{
    ImportJob job;
    job.album = album.getText().trim();
    job.albumArtist = albumArtist.getText().trim();
    job.genre = genre.getText().trim();
    job.year = fieldNumber (year);
    job.discNumber = fieldNumber (discNumber);
    job.discCount = fieldNumber (discCount);
    job.cover = cover;
    job.format = formatBox.getSelectedId() == formatAacId ? CdFormat::aac : CdFormat::flac;
    job.folder = baseFolder();
    job.ejectWhenDone = ejectToggle.getToggleState();
    for (auto* row : rows)
        if (row->isTicked())
            job.tracks.push_back ({ row->getTocIndex(), row->getNumber(), row->title.getText().trim(), row->artist.getText().trim() });
    return job;
}

void ImportCdPage::Form::setEditable (bool editable)
{
    for (auto* field : { &album, &albumArtist, &year, &genre, &discNumber, &discCount })
        field->setReadOnly (! editable);
    for (auto* c : std::initializer_list<juce::Component*> { &formatBox, &chooseCoverButton, &selectAllButton, &folderButton, &ejectToggle })
        c->setEnabled (editable);
    releaseBox.setEnabled (editable && ! releases.empty() && ! (releases.size() == 1 && releasesByDiscId));
    removeCoverButton.setEnabled (editable && cover.has_value());
    for (auto* row : rows)
        row->setEditable (editable);
}

void ImportCdPage::Form::setStatus (const juce::String& first, const juce::String& second)
{
    status1 = first;
    status2 = second;
    repaint();
}

void ImportCdPage::Form::setFirstStatus (const juce::String& first)
{
    if (status1 != first)
    {
        status1 = first;
        repaint (statusArea);
    }
}

void ImportCdPage::Form::setProgress (double fraction)
{
    if (progress != fraction)
    {
        progress = fraction;
        repaint (statusArea);
    }
}

void ImportCdPage::Form::setMessages (const juce::StringArray& newMessages)
{
    messages = newMessages;
    setSize (getWidth(), idealHeight (getWidth()));
    resized();
    repaint();
}

juce::StringArray ImportCdPage::Form::releaseChoices() const
{
    juce::StringArray texts;
    for (int i = 0; i < releaseBox.getNumItems(); ++i)
        texts.add (releaseBox.getItemText (i));
    return texts;
}

int ImportCdPage::Form::idealHeight (int) const
{
    const int statusHeight = 64 + messages.size() * 20;
    return statusHeight + coverSize + 110 + 44 + rows.size() * rowHeight + margin;
}

void ImportCdPage::Form::resized()
{
    auto bounds = getLocalBounds().reduced (margin, 0);
    captions.clear();

    statusArea = bounds.removeFromTop (64 + messages.size() * 20);

    auto top = bounds.removeFromTop (coverSize + 110);
    auto left = top.removeFromLeft (coverSize);
    coverArea = left.removeFromTop (coverSize);
    left.removeFromTop (8);
    chooseCoverButton.setBounds (left.removeFromTop (32).withWidth (coverSize));
    left.removeFromTop (6);
    removeCoverButton.setBounds (left.removeFromTop (32).withWidth (coverSize));
    coverNoteArea = left.withHeight (20);
    top.removeFromLeft (24);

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
    const int half = (line.getWidth() - 12) / 2;
    field (line, half, album, "Album");
    field (line, 0, albumArtist, "Album artist");
    line = top.removeFromTop (captionHeight + fieldHeight + 8);
    field (line, 70, year, "Year");
    field (line, 50, discNumber, "Disc");
    field (line, 50, discCount, "of");
    field (line, juce::jmax (100, half - 194), genre, "Genre");
    field (line, 0, formatBox, "Format");
    line = top.removeFromTop (captionHeight + fieldHeight + 8);
    {
        auto area = line;
        captions.push_back ({ "Where imported CDs go", area.removeFromTop (captionHeight) });
        auto controls = area.removeFromTop (fieldHeight);
        folderButton.setBounds (controls.removeFromLeft (110));
        controls.removeFromLeft (12);
        ejectToggle.setBounds (controls.removeFromRight (juce::jmin (330, controls.getWidth() / 2)));
        folderNoteArea = controls;
    }

    bounds.removeFromTop (8);
    auto header = bounds.removeFromTop (36);
    selectAllButton.setBounds (header.removeFromRight (selectAllButton.idealWidth()).reduced (0, 2));
    tracksCaption = header;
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
    g.drawFittedText (status1, status.removeFromTop (22), juce::Justification::centredLeft, 1);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.setColour (p.textDim);
    g.drawFittedText (status2, status.removeFromTop (20), juce::Justification::centredLeft, 1);
    auto bar = status.removeFromTop (14).withHeight (6).translated (0, 4);
    if (progress >= 0.0)
    {
        g.setColour (p.track);
        g.fillRoundedRectangle (bar.toFloat(), 3.0f);
        g.setColour (p.accent);
        g.fillRoundedRectangle (bar.withWidth ((int) std::round (bar.getWidth() * juce::jlimit (0.0, 1.0, progress))).toFloat(), 3.0f);
    }
    g.setColour (p.text);
    for (const auto& message : messages)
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
    g.drawFittedText (coverNote, coverNoteArea.withHeight (34), juce::Justification::topLeft, 2);

    for (const auto& [caption, area] : captions)
        g.drawText (caption, area, juce::Justification::centredLeft);
    g.drawFittedText (folderNote, folderNoteArea, juce::Justification::centredLeft, 2);

    g.setFont (theme.font (15.0f, FontWeight::Medium));
    g.setColour (p.text);
    g.drawText ("Tracks", tracksCaption, juce::Justification::centredLeft);
    g.setColour (p.divider);
    g.drawHorizontalLine (tracksCaption.getBottom(), (float) tracksCaption.getX(), (float) (getWidth() - margin));
}
} // namespace zelvo
