#pragma once

#include "cd/CdImporter.h"
#include "cd/DiscSource.h"
#include "cd/MusicBrainzRelease.h"
#include "core/LivenessFlag.h"
#include "ui/CdImportDraft.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace zelvo
{
class Player;

/** Everything the "Import CD" page does apart from showing it: watches the
    drives, reads a disc's TOC and CD-Text when one goes in, looks it up on
    MusicBrainz and fetches the chosen release's cover (on the player's
    "Network" pool), keeps the draft of the import, runs the importer and
    sums it up. It lives on the message thread; an answer for a disc that
    has gone since, or for a release no longer chosen, is dropped. */
class CdImportSession : private juce::Timer
{
public:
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

    /** Why the import did not start. */
    enum class Refusal
    {
        nothingTicked,
        unnamed,
        discMissing,
        coverDownloading
    };

    explicit CdImportSession (Player& player);
    ~CdImportSession() override;

    State getState() const noexcept { return state; }
    CdImportDraft& draft() noexcept { return importDraft; }
    const CdImportDraft& draft() const noexcept { return importDraft; }
    /** Counts the discs read and left: what was asked for an older one is dropped. */
    int getGeneration() const noexcept { return generation; }

    const juce::StringArray& getDrives() const noexcept { return drives; }
    /** The drive chosen, else the first. */
    juce::String currentDrive() const;
    bool isVirtualDrive() const;
    /** Uses another drive (ignored while importing). */
    void chooseDrive (const juce::String& drive);
    bool isDiscPresent() const noexcept { return discPresent; }

    /** Looks at the drives now. */
    void poll();
    /** The page came into view: looks at the drives at the next tick and checks the disc is the one shown. */
    void pageShown();
    /** Reads the disc in the chosen drive afresh. */
    void readDisc();
    /** Starts the import of the draft, or tells `onImportRefused` why not. */
    void startImport();
    /** Starts the import though the cover is still on its way, if the disc is still the one asked about. */
    void importWithoutCover (int askedGeneration);
    void stopImport();
    void ejectDisc();

    /** After an import of at least one song: what it made. */
    bool hasImported() const { return importedFolder != juce::File(); }
    const juce::String& importedAlbumName() const noexcept { return importedAlbum; }
    const juce::String& importedAlbumArtist() const noexcept { return importedArtist; }
    const juce::File& importedAlbumFolder() const noexcept { return importedFolder; }

    /** The header's second line: the drive, the number of tracks and their length. */
    juce::String discSummary() const;
    /** The text in the middle of an empty page; empty while the form shows. */
    juce::String emptyText() const;

    /** Asked at every tick: drives are only watched while the page is seen (or a test import runs). */
    std::function<bool()> isPageShowing;
    std::function<void()> onStateChanged;
    std::function<void()> onDrivesChanged;
    /** The disc was read: its draft is new. */
    std::function<void()> onDiscRead;
    std::function<void (Refusal)> onImportRefused;
    /** The disc in the drive was not the one read: nothing was imported and it is read again. */
    std::function<void()> onDiscChangedDuringImport;

private:
    void timerCallback() override;
    void setState (State newState);
    void changed();
    void showProgress();
    void finishImport();
    void checkSameDisc();
    void discRead (int forGeneration, std::shared_ptr<DiscSource> disc, const DiscToc& discToc, const CdText& text);
    void lookupDone (int forGeneration, const MusicBrainzResult& result);
    void fetchCover (const juce::String& releaseId, int formGeneration);
    void beginImport();
    /** Runs `job` on the player's "Network" pool; it is told to stop once the session is gone. */
    void runJob (std::function<void (const std::function<bool()>& shouldStop)> job);

    Player& player;
    CdImportDraft importDraft;
    LivenessFlag alive;

    State state = State::noDrive;
    int generation = 0;
    juce::StringArray drives;
    juce::String chosenDrive;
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

    JUCE_DECLARE_NON_COPYABLE (CdImportSession)
};
} // namespace zelvo
