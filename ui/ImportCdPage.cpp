#include "ui/ImportCdPage.h"

#include "cd/DiscDrives.h"
#include "cd/MusicBrainzLookup.h"
#include "core/BackgroundJob.h"
#include "core/Log.h"
#include "library/Library.h"
#include "playback/Player.h"
#include "ui/FileManager.h"
#include "ui/ImportCdForm.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
constexpr int tickMs = 250;
constexpr int pollEveryTicks = 6;

juce::String countOf (int n, const char* one, const char* many) { return juce::String (n) + (n == 1 ? one : many); }

const juce::String separator = juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
} // namespace

ImportCdPage::ImportCdPage (Player& p, Navigator& nav)
    : player (p), navigator (nav),
      form (std::make_unique<Form> (p.settings(), p.library()))
{
    testImport = juce::SystemStats::getEnvironmentVariable ("ZELVO_CD_TEST_IMPORT", {});
    if (! testImport.contains ("|"))
        testImport = {};

    driveChoice.setTooltip ("The drive to import from");
    driveChoice.onChange = [this]
    {
        const auto chosen = driveChoice.getText();
        if (chosen.isNotEmpty() && state != State::importing)
        {
            discPresent = false;
            setState (State::noDisc);
            poll();
        }
    };
    addChildComponent (driveChoice);

    ejectButton.setIcon (0xE8FB);
    ejectButton.setTooltip ("Eject the disc");
    ejectButton.onClick = [this] { ejectDisc(); };
    stopButton.setTooltip ("Stop the import; the unfinished song is deleted");
    stopButton.onClick = [this]
    {
        if (importer != nullptr)
            importer->requestStop();
    };
    goToAlbumButton.setTooltip ("Show the imported album in your library");
    goToAlbumButton.onClick = [this] { navigator.navigate (Route (PageId::album, importedAlbum, importedArtist)); };
    showFolderButton.setTooltip ("Open the album's folder");
    showFolderButton.onClick = [this]
    {
        if (! importedFolder.isDirectory())
            return;
        FileManager::showFolder (player.networkPool(), importedFolder, [safe = juce::Component::SafePointer<ImportCdPage> (this)] (FileManager::Outcome outcome) {
            if (safe != nullptr && outcome == FileManager::Outcome::failed)
                safe->player.setStatusMessage ("Couldn't open the album's folder");
        });
    };
    importButton.setPrimary (true);
    importButton.setTooltip ("Import the ticked tracks");
    importButton.onClick = [this] { startImport(); };
    for (auto* b : { &ejectButton, &stopButton, &goToAlbumButton, &showFolderButton, &importButton })
        addChildComponent (b);

    form->onFetchCover = [this] (const juce::String& id, int formGeneration) { fetchCover (id, formGeneration); };
    viewport.setViewedComponent (form.get(), false);
    viewport.setScrollBarsShown (true, false);
    addChildComponent (viewport);

    setState (State::noDrive);
    startTimer (tickMs);
}

ImportCdPage::~ImportCdPage()
{
    alive.clear();
    stopTimer();
    if (importer != nullptr)
        importer->requestStop();
    importer.reset();
}

void ImportCdPage::runJob (std::function<void (const std::function<bool()>&)> job)
{
    BackgroundJob::start (player.networkPool(), "Import CD", alive.share(), std::move (job));
}

juce::String ImportCdPage::currentDrive() const
{
    const auto chosen = driveChoice.getText();
    return chosen.isNotEmpty() ? chosen : drives[0];
}

void ImportCdPage::refresh() { poll(); }

void ImportCdPage::visibilityChanged()
{
    if (isShowing())
    {
        justShown = true;
        checkSameDisc();
    }
}

void ImportCdPage::timerCallback()
{
    if (importer != nullptr)
    {
        if (importer->outcome().ready)
            finishImport();
        else
            showProgress();
        return;
    }
    // A test import runs without anyone opening the page.
    if (! isShowing() && testImport.isEmpty())
        return;
    if (justShown || ++ticks >= pollEveryTicks)
    {
        justShown = false;
        ticks = 0;
        poll();
    }
}

void ImportCdPage::poll()
{
    if (importer != nullptr)
        return;

    const auto listed = discDrives::list();
    if (listed != drives)
    {
        const auto previous = driveChoice.getText();
        drives = listed;
        driveChoice.clear (juce::dontSendNotification);
        for (int i = 0; i < drives.size(); ++i)
            driveChoice.addItem (drives[i], i + 1);
        const int keep = drives.indexOf (previous);
        driveChoice.setSelectedItemIndex (keep >= 0 ? keep : 0, juce::dontSendNotification);
        driveChoice.setVisible (drives.size() > 1);
        resized();
    }

    if (drives.isEmpty())
    {
        discPresent = false;
        virtualRead = false;
        if (state != State::noDrive)
            setState (State::noDrive);
        return;
    }

    if (drives[0] == discDrives::virtualDriveName)
    {
        discPresent = true;
        if (! virtualRead)
        {
            virtualRead = true;
            readDisc();
        }
        return;
    }

    const bool present = discDrives::hasDisc (currentDrive());
    if (present && ! discPresent)
    {
        discPresent = true;
        readDisc();
    }
    else if (! present && (discPresent || state == State::noDrive))
    {
        discPresent = false;
        if (state != State::noDisc && state != State::finished)
            setState (State::noDisc);
        else
            updateButtons();
    }
}

void ImportCdPage::setState (State newState)
{
    state = newState;
    if (state == State::noDrive || state == State::noDisc || state == State::notAudio)
    {
        ++generation;
        source.reset();
    }
    viewport.setVisible (state == State::ready || state == State::importing || state == State::finished);
    updateButtons();
    resized();
    repaint();
}

void ImportCdPage::updateButtons()
{
    const bool hasDrive = ! drives.isEmpty();
    ejectButton.setVisible (hasDrive && drives[0] != discDrives::virtualDriveName);
    ejectButton.setEnabled (hasDrive && state != State::noDrive && state != State::importing);
    importButton.setVisible (state == State::ready || state == State::finished);
    importButton.setEnabled (state == State::ready || (state == State::finished && discPresent));
    importButton.setButtonText (state == State::finished ? "Import again" : "Import");
    stopButton.setVisible (state == State::importing);
    const bool imported = state == State::finished && importedFolder != juce::File();
    goToAlbumButton.setVisible (imported);
    showFolderButton.setVisible (imported);
    driveChoice.setEnabled (state != State::importing);
    resized();
}

void ImportCdPage::readDisc()
{
    setState (State::reading);
    ++generation;
    const int readGeneration = generation;
    const auto drive = currentDrive();
    auto flag = alive.share();
    juce::Component::SafePointer<ImportCdPage> safe (this);

    runJob ([drive, readGeneration, flag, safe] (const std::function<bool()>& shouldStop)
            {
                auto disc = discDrives::open (drive);
                const auto discToc = disc->readToc();
                const auto text = discToc.isEmpty() ? CdText {} : disc->readCdText();
                LivenessFlag::post (flag, [safe, readGeneration, disc, discToc, text]
                                    {
                                        if (safe != nullptr)
                                            safe->discRead (readGeneration, disc, discToc, text);
                                    });
                if (discToc.isEmpty() || shouldStop())
                    return;
                const auto result = MusicBrainzLookup::overTheWeb (shouldStop).lookUpDisc (discToc);
                LivenessFlag::post (flag, [safe, readGeneration, result]
                                    {
                                        if (safe != nullptr)
                                            safe->lookupDone (readGeneration, result);
                                    });
            });
}

void ImportCdPage::discRead (int readGeneration, std::shared_ptr<DiscSource> disc, const DiscToc& discToc, const CdText& text)
{
    if (readGeneration != generation)
        return;
    if (discToc.isEmpty())
    {
        Log::info ("cd", "the disc has no audio tracks");
        setState (State::notAudio);
        return;
    }
    Log::info ("cd", "read a disc of " + juce::String (discToc.audioTrackCount()) + " audio tracks");
    source = std::move (disc);
    toc = discToc;
    form->setDisc (toc, text);
    form->setEditable (true);
    setState (State::ready);

    if (testImport.isNotEmpty())
    {
        form->setNames (testImport.upToFirstOccurrenceOf ("|", false, false), testImport.fromFirstOccurrenceOf ("|", false, false));
        startImport();
    }
}

void ImportCdPage::lookupDone (int readGeneration, const MusicBrainzResult& result)
{
    if (readGeneration != generation || source == nullptr)
        return;
    Log::info ("cd", "MusicBrainz " + juce::String (result.reached ? "gave " : "was not reached, ") + juce::String ((int) result.releases.size()) + " releases");
    form->setLookupResult (result, state == State::ready);
}

void ImportCdPage::fetchCover (const juce::String& releaseId, int formGeneration)
{
    const int pageGeneration = generation;
    auto flag = alive.share();
    juce::Component::SafePointer<ImportCdPage> safe (this);
    runJob ([releaseId, formGeneration, pageGeneration, flag, safe] (const std::function<bool()>& shouldStop)
            {
                const auto bytes = MusicBrainzLookup::overTheWeb (shouldStop).fetchFrontCover (releaseId);
                LivenessFlag::post (flag, [safe, bytes, formGeneration, pageGeneration]
                                    {
                                        if (safe == nullptr || safe->generation != pageGeneration)
                                            return;
                                        Log::info ("cd", bytes.has_value() ? "the cover arrived" : "no cover was found");
                                        safe->form->coverArrived (formGeneration, bytes, safe->state == State::importing || safe->state == State::finished);
                                    });
            });
}

void ImportCdPage::checkSameDisc()
{
    if (importer != nullptr || source == nullptr || drives.isEmpty() || drives[0] == discDrives::virtualDriveName)
        return;
    if (state != State::ready && state != State::notAudio && state != State::finished)
        return;
    const int checkGeneration = generation;
    const auto drive = currentDrive();
    const auto shown = toc;
    auto flag = alive.share();
    juce::Component::SafePointer<ImportCdPage> safe (this);
    runJob ([=] (const std::function<bool()>&)
            {
                const auto now = discDrives::open (drive)->readToc();
                LivenessFlag::post (flag, [=]
                                    {
                                        if (safe == nullptr || safe->generation != checkGeneration || safe->importer != nullptr)
                                            return;
                                        if (safe->state == State::notAudio || now != shown)
                                            safe->readDisc();
                                    });
            });
}

void ImportCdPage::startImport()
{
    if (source == nullptr || (state != State::ready && state != State::finished))
        return;
    if (! form->anyTicked())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Import CD", "Tick the tracks you'd like to import.");
        return;
    }
    if (form->albumText().isEmpty() || form->albumArtistText().isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Import CD",
                                                "Give the album and album artist a name first. They decide the folder the songs go in, and how they're grouped in your library.");
        return;
    }
    if (drives[0] != discDrives::virtualDriveName && ! discDrives::hasDisc (currentDrive()))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Import CD",
                                                "Put the disc back in drive " + currentDrive() + " first.");
        discPresent = false;
        poll();
        return;
    }
    if (form->isCoverDownloading())
    {
        const int askedGeneration = generation;
        juce::Component::SafePointer<ImportCdPage> safe (this);
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Import CD",
                                            "The cover is still downloading. Import without it?",
                                            "Import without the cover", "Cancel", this,
                                            juce::ModalCallbackFunction::create ([safe, askedGeneration] (int answer)
                                                                                 {
                                                                                     if (safe != nullptr && answer == 1 && safe->generation == askedGeneration
                                                                                         && safe->importer == nullptr)
                                                                                         safe->beginImport();
                                                                                 }));
        return;
    }
    beginImport();
}

void ImportCdPage::beginImport()
{
    auto job = form->buildJob();
    if (job.tracks.empty())
        return;
    importedFolder = juce::File();
    announcedTrack = -1;
    importer = std::make_unique<CdImporter> (source, toc, std::move (job));
    importer->start();
    Log::info ("cd", "import started");
    form->setEditable (false);
    form->setMessages ({});
    form->setProgress (0.0);
    setState (State::importing);
    showProgress();
}

void ImportCdPage::showProgress()
{
    const auto progress = importer->progress();
    const auto& tracks = importer->job().tracks;
    if (tracks.empty())
        return;
    const auto& track = tracks[(size_t) juce::jlimit (0, (int) tracks.size() - 1, progress.currentTrack)];
    const auto title = track.title.isNotEmpty() ? track.title : "Track " + juce::String (track.number);
    auto line = "Importing " + juce::String (progress.currentTrack + 1) + " of " + juce::String (progress.trackCount) + ": " + title;
    if (progress.speed > 0.0)
        line += separator + juce::String (progress.speed, 1) + "x";
    form->setFirstStatus (line);
    form->setProgress (progress.fraction);
    if (progress.currentTrack != announcedTrack)
    {
        announcedTrack = progress.currentTrack;
        player.setStatusMessage ("Importing CD: " + juce::String (progress.currentTrack + 1) + " of " + juce::String (progress.trackCount));
    }
}

void ImportCdPage::finishImport()
{
    const auto outcome = importer->outcome();
    const auto job = importer->job();
    const auto albumFolder = importer->albumFolder();
    const int ticked = (int) job.tracks.size();
    importer.reset();
    form->setEditable (true);

    const int n = outcome.files.size();
    const auto songs = countOf (n, " song", " songs");
    if (n > 0)
    {
        bool inLibrary = false;
        for (const auto& path : player.library().folders())
            inLibrary = inLibrary || albumFolder.isAChildOf (juce::File (path));
        if (! inLibrary)
            player.library().addFolder (job.folder.getFullPathName());
        player.rescanLibrary();
        importedAlbum = job.album;
        importedArtist = job.albumArtist;
        importedFolder = albumFolder;
    }

    juce::String summary;
    if (outcome.stopped)
        summary = "Stopped. " + songs + " imported before that; the unfinished one was deleted.";
    else if (! outcome.messages.isEmpty() && n < ticked)
        summary = "Imported " + songs + ", then had to stop.";
    else
        summary = "Imported " + songs + ". They're in your library, and in "
                + albumFolder.getRelativePathFrom (job.folder.getParentDirectory()) + ".";
    form->setFirstStatus (summary);
    form->setProgress (-1.0);
    form->setMessages (outcome.messages);
    player.setStatusMessage (outcome.stopped ? juce::String ("CD import stopped") : "Imported " + songs + " from CD");
    Log::info ("cd", "import finished: " + juce::String (n) + " of " + juce::String (ticked) + " tracks");
    setState (State::finished);

    if (outcome.discChanged)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Import CD",
                                                "The disc in the drive isn't the one that was read, so nothing was imported. It's being read now; check its names, then import.");
        readDisc();
    }
}

void ImportCdPage::ejectDisc()
{
    if (drives.isEmpty() || state == State::importing)
        return;
    const auto drive = currentDrive();
    runJob ([drive] (const std::function<bool()>&) { discDrives::open (drive)->eject(); });
}

juce::String ImportCdPage::subtitle() const
{
    if (state != State::ready && state != State::importing && state != State::finished)
        return {};
    int count = 0;
    int sectors = 0;
    for (size_t i = 0; i < toc.tracks.size(); ++i)
        if (toc.tracks[i].audio)
        {
            ++count;
            sectors += toc.trackSectors ((int) i);
        }
    const int seconds = sectors / DiscToc::sectorsPerSecond;
    return "Drive " + currentDrive() + separator + juce::String (count) + (count == 1 ? " track, " : " tracks, ")
         + juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

void ImportCdPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Import CD", subtitle());

    juce::String empty;
    switch (state)
    {
        case State::noDrive: empty = "No CD drive found. Plug one in and it'll show up here."; break;
        case State::noDisc: empty = "Put an audio CD in drive " + currentDrive() + "."; break;
        case State::reading: empty = "Reading the disc..."; break;
        case State::notAudio: empty = "This isn't an audio CD."; break;
        case State::ready:
        case State::importing:
        case State::finished: break;
    }
    if (empty.isEmpty())
        return;
    const auto& theme = Theme::get();
    g.setColour (theme.palette().textDim);
    g.setFont (theme.iconFont (56.0f));
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0xE019), messageArea.withHeight (messageArea.getHeight() / 2).withTrimmedBottom (8),
                juce::Justification::centredBottom);
    g.setFont (theme.font (16.0f, FontWeight::Regular));
    g.drawFittedText (empty, messageArea.withTrimmedTop (messageArea.getHeight() / 2 + 8).withHeight (40), juce::Justification::centredTop, 2);
}

void ImportCdPage::resized()
{
    auto body = layoutHeader (getLocalBounds(), { &driveChoice, &ejectButton, &stopButton, &goToAlbumButton, &showFolderButton, &importButton });
    messageArea = body.reduced (32, 0).withTrimmedBottom (body.getHeight() / 4);
    viewport.setBounds (body);
    const int width = juce::jmax (600, body.getWidth() - viewport.getScrollBarThickness());
    form->setSize (width, form->idealHeight (width));
}
} // namespace zelvo
