#pragma once

#include "ui/CdImportSession.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include <memory>

namespace zelvo
{
class Navigator;
class Player;

/** The page behind "Import CD": watches the drives, reads a disc when one
    goes in, fills a form with names from CD-Text and MusicBrainz, lets the
    user correct them and pick tracks, format, folder and cover, then runs
    the import and sums it up. The session does the work; the page shows
    it and passes the user's input on. */
class ImportCdPage : public Page
{
public:
    class Form;

    using State = CdImportSession::State;

    ImportCdPage (Player& player, Navigator& navigator);
    ~ImportCdPage() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    State getState() const noexcept { return session.getState(); }
    Form& getForm() noexcept { return *form; }
    CdImportSession& getSession() noexcept { return session; }

    /** Reads the disc in the chosen drive afresh. */
    void readDisc();
    /** The "Import" button. */
    void startImport();

private:
    void stateChanged();
    void showDrives();
    void updateButtons();
    void explainRefusal (CdImportSession::Refusal reason);
    void showImportedFolder();

    Player& player;
    Navigator& navigator;
    CdImportSession session;
    bool formEditable = true;

    juce::ComboBox driveChoice;
    PillButton ejectButton { "Eject" }, stopButton { "Stop" }, goToAlbumButton { "Go to album" },
        showFolderButton { "Show in file manager" }, importButton { "Import" };
    juce::Viewport viewport;
    std::unique_ptr<Form> form;
    juce::Rectangle<int> messageArea;
};
} // namespace zelvo
