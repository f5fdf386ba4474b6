/*
 * Hosts the CD import page: a header with the drive choice and action buttons above either a
 * message for the empty states or a scrolling Form. A CdImportSession member holds the import
 * state; the page forwards clicks and the drive choice to it and hears back through its callbacks,
 * with stateChanged() setting what is visible, enabled and editable. The form is built on the
 * session's draft, so the session must be constructed first. The page owns the form through a
 * unique_ptr and lends it to the viewport.
 */
#include "ui/ImportCdPage.h"

#include "playback/Player.h"
#include "ui/FileManager.h"
#include "ui/ImportCdForm.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

namespace zelvo
{
ImportCdPage::ImportCdPage (Player& p, Navigator& nav)
    : player (p), navigator (nav), session (p),
      form (std::make_unique<Form> (session.draft()))
{
    driveChoice.setTooltip ("The drive to import from");
    driveChoice.onChange = [this] { session.chooseDrive (driveChoice.getText()); };
    addChildComponent (driveChoice);

    ejectButton.setIcon (0xE8FB);
    ejectButton.setTooltip ("Eject the disc");
    ejectButton.onClick = [this] { session.ejectDisc(); };
    stopButton.setTooltip ("Stop the import; the unfinished song is deleted");
    stopButton.onClick = [this] { session.stopImport(); };
    goToAlbumButton.setTooltip ("Show the imported album in your library");
    // Opens the album page found by the imported album's name and album artist.
    goToAlbumButton.onClick = [this] { navigator.navigate (Route (PageId::album, session.importedAlbumName(), session.importedAlbumArtist())); };
    showFolderButton.setTooltip ("Open the album's folder");
    showFolderButton.onClick = [this] { showImportedFolder(); };
    importButton.setPrimary (true);
    importButton.setTooltip ("Import the ticked tracks");
    importButton.onClick = [this] { startImport(); };
    // All buttons start hidden; updateButtons() decides which show.
    for (auto* b : { &ejectButton, &stopButton, &goToAlbumButton, &showFolderButton, &importButton })
        addChildComponent (b);

    // false keeps the viewport from deleting the form, which the unique_ptr owns.
    viewport.setViewedComponent (form.get(), false);
    viewport.setScrollBarsShown (true, false);
    addChildComponent (viewport);

    session.isPageShowing = [this] { return isShowing(); };
    session.onStateChanged = [this] { stateChanged(); };
    session.onDrivesChanged = [this] { showDrives(); };
    // A read disc unlocks the form and records that in formEditable, so stateChanged() doesn't
    // call setEditable again.
    session.onDiscRead = [this]
    {
        formEditable = true;
        form->setEditable (true);
    };
    session.onImportRefused = [this] (CdImportSession::Refusal reason) { explainRefusal (reason); };
    session.onDiscChangedDuringImport = []
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Import CD",
                                                "The disc in the drive isn't the one that was read, so nothing was imported. It's being read now; check its names, then import.");
    };
    // Brings the buttons and viewport in line with the session's starting state.
    stateChanged();
}

ImportCdPage::~ImportCdPage() = default;

void ImportCdPage::refresh() { session.poll(); }

void ImportCdPage::visibilityChanged()
{
    // Tells the session only when the page has become visible, not when it is hidden.
    if (isShowing())
        session.pageShown();
}

void ImportCdPage::readDisc() { session.readDisc(); }

void ImportCdPage::startImport() { session.startImport(); }

void ImportCdPage::showDrives()
{
    const auto& drives = session.getDrives();
    driveChoice.clear (juce::dontSendNotification);
    for (int i = 0; i < drives.size(); ++i)
        driveChoice.addItem (drives[i], i + 1);
    // indexOf gives -1 when the current drive isn't listed, and jmax turns that into the first
    // item; the choice only shows when there is more than one drive.
    driveChoice.setSelectedItemIndex (juce::jmax (0, drives.indexOf (session.currentDrive())), juce::dontSendNotification);
    driveChoice.setVisible (drives.size() > 1);
    resized();
}

void ImportCdPage::stateChanged()
{
    const auto state = session.getState();
    // The form is locked only while importing, and setEditable runs only when that changes.
    const bool editable = state != State::importing;
    if (editable != formEditable)
    {
        formEditable = editable;
        form->setEditable (editable);
    }
    // Ready, importing and finished show the form; every other state leaves paint() to draw the
    // empty message.
    viewport.setVisible (state == State::ready || state == State::importing || state == State::finished);
    updateButtons();
    resized();
    repaint();
}

void ImportCdPage::updateButtons()
{
    const auto state = session.getState();
    const bool hasDrive = ! session.getDrives().isEmpty();
    ejectButton.setVisible (hasDrive && ! session.isVirtualDrive());
    ejectButton.setEnabled (hasDrive && state != State::noDrive && state != State::importing);
    importButton.setVisible (state == State::ready || state == State::finished);
    // Importing again after a finished import needs the disc still in the drive.
    importButton.setEnabled (state == State::ready || (state == State::finished && session.isDiscPresent()));
    importButton.setButtonText (state == State::finished ? "Import again" : "Import");
    stopButton.setVisible (state == State::importing);
    const bool imported = state == State::finished && session.hasImported();
    goToAlbumButton.setVisible (imported);
    showFolderButton.setVisible (imported);
    driveChoice.setEnabled (state != State::importing);
}

void ImportCdPage::explainRefusal (CdImportSession::Refusal reason)
{
    switch (reason)
    {
        case CdImportSession::Refusal::nothingTicked:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Import CD", "Tick the tracks you'd like to import.");
            return;
        case CdImportSession::Refusal::unnamed:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Import CD",
                                                    "Give the album and album artist a name first. They decide the folder the songs go in, and how they're grouped in your library.");
            return;
        case CdImportSession::Refusal::discMissing:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Import CD",
                                                    "Put the disc back in drive " + session.currentDrive() + " first.");
            return;
        case CdImportSession::Refusal::coverDownloading:
            break;
    }

    // The generation is captured when the box opens and passed back with the answer; answer 1 is
    // the import button, and the SafePointer drops the answer if the page is gone.
    const int askedGeneration = session.getGeneration();
    juce::Component::SafePointer<ImportCdPage> safe (this);
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Import CD",
                                        "The cover is still downloading. Import without it?",
                                        "Import without the cover", "Cancel", this,
                                        juce::ModalCallbackFunction::create ([safe, askedGeneration] (int answer)
                                                                             {
                                                                                 if (safe != nullptr && answer == 1)
                                                                                     safe->session.importWithoutCover (askedGeneration);
                                                                             }));
}

void ImportCdPage::showImportedFolder()
{
    const auto folder = session.importedAlbumFolder();
    // Does nothing when the imported album's folder isn't an existing directory.
    if (! folder.isDirectory())
        return;
    FileManager::showFolder (player.networkPool(), folder, [safe = juce::Component::SafePointer<ImportCdPage> (this)] (FileManager::Outcome outcome) {
        if (safe != nullptr && outcome == FileManager::Outcome::failed)
            safe->player.setStatusMessage ("Couldn't open the album's folder");
    });
}

void ImportCdPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Import CD", session.discSummary());

    const auto empty = session.emptyText();
    // An empty text means there is no message to draw, and the header alone is painted.
    if (empty.isEmpty())
        return;
    const auto& theme = Theme::get();
    g.setColour (theme.palette().textDim);
    g.setFont (theme.iconFont (56.0f));
    // The disc glyph sits at the bottom of the message area's upper half and the text starts 8
    // pixels into the lower half.
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0xE019), messageArea.withHeight (messageArea.getHeight() / 2).withTrimmedBottom (8),
                juce::Justification::centredBottom);
    g.setFont (theme.font (16.0f, FontWeight::Regular));
    g.drawFittedText (empty, messageArea.withTrimmedTop (messageArea.getHeight() / 2 + 8).withHeight (40), juce::Justification::centredTop, 2);
}

void ImportCdPage::resized()
{
    auto body = layoutHeader (getLocalBounds(), { &driveChoice, &ejectButton, &stopButton, &goToAlbumButton, &showFolderButton, &importButton });
    // The message area is inset 32 pixels at the sides and loses its bottom quarter, which lifts
    // the message above the centre.
    messageArea = body.reduced (32, 0).withTrimmedBottom (body.getHeight() / 4);
    viewport.setBounds (body);
    // The form is at least 600 wide, and otherwise the body width less the vertical scroll bar's
    // thickness, so the bar doesn't cover it.
    const int width = juce::jmax (600, body.getWidth() - viewport.getScrollBarThickness());
    form->setSize (width, form->idealHeight (width));
}
} // namespace zelvo
