#pragma once

#include "cd/CdImporter.h"
#include "cd/DiscSource.h"
#include "cd/MusicBrainzRelease.h"
#include "core/LivenessFlag.h"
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
    the import and sums it up. All of its state lives on the message thread;
    disc reading and lookups run on the player's "Network" pool. */
class ImportCdPage : public Page, private juce::Timer
{
public:
    class Form;

    enum class State
    {
        noDrive = 0,
        noDisc = 1,
        reading = 2,
        notAudio = 3,
        ready = 4,
        importing = 5,
        finished = 6
    };

    ImportCdPage (Player& player, Navigator& navigator);
    ~ImportCdPage() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    State getState() const noexcept { return state; }
    Form& getForm() noexcept { return *form; }

    /** Reads the disc in the chosen drive afresh. */
    void readDisc();
    /** The "Import" button. */
    void startImport();

private:
    void timerCallback() override;
    void poll();
    void setState (State newState);
    void showProgress();
    void finishImport();
    void checkSameDisc();
    void discRead (int generation, std::shared_ptr<DiscSource> source, const DiscToc& toc, const CdText& text);
    void lookupDone (int generation, const MusicBrainzResult& result);
    void fetchCover (const juce::String& releaseId, int formGeneration);
    void beginImport();
    void ejectDisc();
    juce::String currentDrive() const;
    juce::String subtitle() const;
    void updateButtons();
    /** Runs `job` on the player's "Network" pool; it is told to stop once the page is gone. */
    void runJob (std::function<void (const std::function<bool()>& shouldStop)> job);

    Player& player;
    Navigator& navigator;
    LivenessFlag alive;

    State state = State::noDrive;
    int generation = 0;
    juce::StringArray drives;
    bool discPresent = false;
    bool virtualRead = false;
    std::shared_ptr<DiscSource> source;
    DiscToc toc;
    std::unique_ptr<CdImporter> importer;
    int announcedTrack = -1;
    int ticks = 0;
    bool justShown = false;
    juce::String importedAlbum, importedArtist;
    juce::File importedFolder;
    juce::String testImport;

    juce::ComboBox driveChoice;
    PillButton ejectButton { "Eject" }, stopButton { "Stop" }, goToAlbumButton { "Go to album" },
        showFolderButton { "Show in file manager" }, importButton { "Import" };
    juce::Viewport viewport;
    std::unique_ptr<Form> form;
    juce::Rectangle<int> messageArea;
};
} // namespace zelvo
