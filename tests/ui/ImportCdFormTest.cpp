/*
 * Tests the CD import draft and the form that shows it. A draft is fed a disc table of contents
 * with optional CD-Text, then a MusicBrainz lookup result. buildJob turns its current state into
 * an import job, whose names, tracks and cover are checked along with the status and cover notes.
 * onFetchCover only records each requested release id with a generation number, and coverArrived
 * is called by hand with that generation, so the tests decide whether a cover is current or stale.
 * The form is built over the same draft, so what is typed in it must reach the job.
 */
#include "core/Settings.h"
#include "library/DatabaseSettings.h"
#include "library/Library.h"
#include "support/DiscTocs.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "ui/ImportCdForm.h"
#include "ui/ThemedTest.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// Builds a release with three tracks in which only track 2 has a different artist, Guest, so tests
// can see that track artists equal to the album artist come out blank.
MusicBrainzRelease release (const juce::String& title, bool front)
{
    MusicBrainzRelease r;
    r.id = "id-" + title;
    r.title = title;
    r.artist = "Band";
    r.date = "1999-01-01";
    r.hasFrontCover = front;
    for (int i = 1; i <= 3; ++i)
        r.tracks.push_back ({ "Song " + juce::String (i), i == 2 ? "Guest" : "Band", 200.0 });
    return r;
}

// Collects only direct children, in child order; the form test relies on that order to take the
// first editor as the album field.
template <typename Child>
std::vector<Child*> childrenOf (juce::Component& parent)
{
    std::vector<Child*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Child*> (child))
            found.push_back (typed);
    return found;
}

struct FormFixture : test::ThemedTest
{
    test::TempFolder folder;
    std::unique_ptr<Library> library;
    std::unique_ptr<DatabaseSettings> settings;
    std::unique_ptr<CdImportDraft> draft;
    std::unique_ptr<ImportCdPage::Form> form;
    std::vector<std::pair<juce::String, int>> coverRequests;

    // Each member depends on the one before: settings on the library's database, the draft on
    // both, and the form on the draft.
    void SetUp() override
    {
        ThemedTest::SetUp();
        library = std::make_unique<Library> (folder.file ("library.db"));
        settings = std::make_unique<DatabaseSettings> (library->database());
        draft = std::make_unique<CdImportDraft> (*settings, *library);
        form = std::make_unique<ImportCdPage::Form> (*draft);
        form->setSize (1000, 800);
        // Set before any disc is given, so every cover request in a test is recorded.
        draft->onFetchCover = [this] (const juce::String& id, int generation) { coverRequests.push_back ({ id, generation }); };
    }

    // Destroys the members in reverse order of creation, so nothing outlives what it refers to,
    // then tears down the theme.
    void TearDown() override
    {
        form.reset();
        draft.reset();
        settings.reset();
        library.reset();
        ThemedTest::TearDown();
    }
};

TEST_F (FormFixture, CdTextFillsNamesAndLeavesTheDiscPerformerOut)
{
    CdText text;
    // Index 0 is the disc and 1 onward are the tracks. The disc performer Band equals the
    // performer of tracks 1 and 2, so their artist comes out empty, while track 3 keeps Other.
    text.titles = { { 0, "Album" }, { 1, "One" }, { 2, "Two" } };
    text.performers = { { 0, "Band" }, { 1, "Band" }, { 2, "Band" }, { 3, "Other" } };
    draft->setDisc (test::threeTrackToc(), text);
    const auto job = draft->buildJob();
    EXPECT_EQ (job.album, "Album");
    EXPECT_EQ (job.albumArtist, "Band");
    ASSERT_EQ (job.tracks.size(), 3u);
    EXPECT_EQ (job.tracks[0].title, "One");
    EXPECT_EQ (job.tracks[0].artist, "");
    EXPECT_EQ (job.tracks[1].artist, "");
    EXPECT_EQ (job.tracks[2].artist, "Other");
    // Even with CD-Text, the lookup is still reported as pending.
    EXPECT_EQ (draft->getFirstStatus(), "Looking the disc up on MusicBrainz...");
}

TEST_F (FormFixture, OneReleaseByDiscIdIsChosenAtOnceWithItsCover)
{
    draft->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", true) };
    // A single release is applied without asking: its title, the year 1999 from its date, and its
    // track artists. Its front cover is requested as well.
    draft->setLookupResult (result, true);
    auto job = draft->buildJob();
    EXPECT_EQ (job.album, "First");
    EXPECT_EQ (job.year, 1999);
    EXPECT_EQ (job.tracks[1].artist, "Guest");
    EXPECT_EQ (job.tracks[0].artist, "");
    EXPECT_EQ (draft->getFirstStatus(), "Names from MusicBrainz.");
    ASSERT_EQ (coverRequests.size(), 1u);
    EXPECT_EQ (coverRequests[0].first, "id-First");
    EXPECT_TRUE (draft->isCoverDownloading());
    EXPECT_EQ (draft->getCoverNote(), "Fetching the cover...");

    // A cover that comes back for an older form is dropped.
    draft->coverArrived (coverRequests[0].second - 1, juce::MemoryBlock ("x", 1), false);
    EXPECT_TRUE (draft->isCoverDownloading());
    // No data for the current generation ends the download with the no-cover note.
    draft->coverArrived (coverRequests[0].second, std::nullopt, false);
    EXPECT_FALSE (draft->isCoverDownloading());
    EXPECT_EQ (draft->getCoverNote(), "No cover found; choose one if you like.");
}

TEST_F (FormFixture, EditedNamesAreNotReplacedByALateAnswer)
{
    draft->setDisc (test::threeTrackToc(), {});
    // Names typed before the answer count as the user's own, so the two releases found later are
    // only offered, not applied.
    draft->setNames ("Typed", "Me");
    MusicBrainzResult result;
    result.releases = { release ("First", false), release ("Second", false) };
    draft->setLookupResult (result, true);
    EXPECT_EQ (draft->buildJob().album, "Typed");
    EXPECT_EQ (draft->getFirstStatus(), "MusicBrainz found this disc. Choose it above to fill in its names; that replaces what's typed here.");
    // Each choice reads title - artist (year), followed by a last entry for typing names by hand.
    EXPECT_EQ (form->releaseChoices(),
               juce::StringArray ({ "First - Band (1999)", "Second - Band (1999)", "None of these: type the names in" }));

    // Choosing index 1 replaces the typed names with Second's, and the status says 2 releases
    // exist.
    draft->chooseRelease (1);
    EXPECT_EQ (draft->buildJob().album, "Second");
    EXPECT_EQ (draft->getFirstStatus(), "Names from MusicBrainz. It knows 2 releases of this disc; choose yours above if this isn't it.");
}

TEST_F (FormFixture, NoneOfTheseKeepsNamesAndDropsTheFetchedCover)
{
    draft->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", true) };
    draft->setLookupResult (result, true);
    draft->coverArrived (coverRequests.back().second, juce::MemoryBlock ("jpeg", 4), false);
    ASSERT_TRUE (draft->getCover().has_value());
    // -1 is the None of these entry: the names filled in so far stay, but the downloaded cover is
    // dropped.
    draft->chooseRelease (-1);
    EXPECT_EQ (draft->buildJob().album, "First");
    EXPECT_FALSE (draft->getCover().has_value());
    EXPECT_EQ (draft->getFirstStatus(), "Type the names in. They're written into each file.");
}

TEST_F (FormFixture, StatusWhenNothingIsFound)
{
    // reached says whether MusicBrainz answered. With no releases in the result, the status
    // depends on that and on whether CD-Text gave an album title.
    const struct
    {
        bool reached;
        bool cdText;
        const char* status;
    } cases[] = {
        { false, false, "Couldn't reach MusicBrainz. Type the names in, or take the disc out and put it back to try again." },
        { true, true, "Names from the disc itself (CD-Text)." },
        { true, false, "MusicBrainz doesn't know this disc (your own CDs won't be there), so type the names in. They're written into each file." },
    };
    for (const auto& c : cases)
    {
        CdText text;
        if (c.cdText)
            text.titles[0] = "Album";
        draft->setDisc (test::threeTrackToc(), text);
        MusicBrainzResult result;
        result.reached = c.reached;
        draft->setLookupResult (result, true);
        EXPECT_EQ (draft->getFirstStatus(), c.status);
        // Once importing, the answer changes no status.
        draft->setFirstStatus ("Importing");
        // Passing false, as once the import has begun, leaves the status set by hand untouched.
        draft->setLookupResult (result, false);
        EXPECT_EQ (draft->getFirstStatus(), "Importing");
    }
}

TEST_F (FormFixture, ACoverArrivingAfterTheStartOnlyChangesTheNote)
{
    draft->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", true) };
    draft->setLookupResult (result, true);
    // The job is built before the cover arrives, so it carries none.
    const auto job = draft->buildJob();
    EXPECT_FALSE (job.cover.has_value());
    // With true, meaning the import has already started, the late cover is not kept and only the
    // note changes.
    draft->coverArrived (coverRequests.back().second, juce::MemoryBlock ("jpeg", 4), true);
    EXPECT_FALSE (draft->getCover().has_value());
    EXPECT_EQ (draft->getCoverNote(), "No cover: the import started before it arrived.");
}

TEST_F (FormFixture, TheFormShowsTheDraftAndHandsWhatIsTypedAndTickedBack)
{
    draft->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", false), release ("Second", false) };
    draft->setLookupResult (result, true);

    // The chosen release's names show in the fields and rows.
    const auto editors = childrenOf<juce::TextEditor> (*form);
    const auto rows = childrenOf<TrackRow> (*form);
    ASSERT_EQ (editors.size(), 6u);
    ASSERT_EQ (rows.size(), 3u);
    auto& albumField = *editors[0];
    EXPECT_EQ (albumField.getText(), "First");
    EXPECT_EQ (rows[1]->title.getText(), "Song 2");
    EXPECT_EQ (rows[1]->artist.getText(), "Guest");

    // Typing reaches the job and counts as the user's own names.
    albumField.setText ("Typed", true);
    rows[0]->title.setText ("My title", true);
    test::deliverPendingMessages();
    auto job = draft->buildJob();
    EXPECT_EQ (job.album, "Typed");
    EXPECT_EQ (job.tracks[0].title, "My title");
    // The same result arriving again must overwrite the typed album neither in the job nor in the
    // field.
    draft->setLookupResult (result, true);
    EXPECT_EQ (draft->buildJob().album, "Typed");
    EXPECT_EQ (albumField.getText(), "Typed");

    // A track unticked in the form is left out; "Select all / none" ticks the rows again.
    rows[2]->setTicked (false);
    job = draft->buildJob();
    ASSERT_EQ (job.tracks.size(), 2u);
    EXPECT_EQ (job.tracks[1].number, 2);
    // With one row unticked, this ticks every row again.
    draft->tickAllOrNone();
    EXPECT_TRUE (rows[2]->isTicked());
    EXPECT_EQ (draft->buildJob().tracks.size(), 3u);
}

TEST_F (FormFixture, JobFieldsAreTrimmedAndNumbersChecked)
{
    draft->setDisc (test::threeTrackToc(), {});
    // Leading and trailing spaces are trimmed, and with no date the year is 0.
    draft->setNames ("  Album  ", " Artist ");
    const auto job = draft->buildJob();
    EXPECT_EQ (job.album, "Album");
    EXPECT_EQ (job.albumArtist, "Artist");
    EXPECT_EQ (job.year, 0);
    // Without other choices the job writes FLAC and ejects the disc when done.
    EXPECT_EQ (job.format, CdFormat::flac);
    EXPECT_TRUE (job.ejectWhenDone);
    // tocIndex counts from 0 while the track number counts from 1.
    EXPECT_EQ (job.tracks[2].tocIndex, 2);
    EXPECT_EQ (job.tracks[2].number, 3);
}
} // namespace
} // namespace zelvo
