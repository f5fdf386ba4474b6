#include "core/Settings.h"
#include "library/DatabaseSettings.h"
#include "library/Library.h"
#include "support/DiscTocs.h"
#include "support/TempFolder.h"
#include "ui/ImportCdForm.h"
#include "ui/ThemedTest.h"
#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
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

struct FormFixture : test::ThemedTest
{
    test::TempFolder folder;
    std::unique_ptr<Library> library;
    std::unique_ptr<DatabaseSettings> settings;
    std::unique_ptr<ImportCdPage::Form> form;
    std::vector<std::pair<juce::String, int>> coverRequests;

    void SetUp() override
    {
        ThemedTest::SetUp();
        library = std::make_unique<Library> (folder.file ("library.db"));
        settings = std::make_unique<DatabaseSettings> (library->database());
        form = std::make_unique<ImportCdPage::Form> (*settings, *library);
        form->setSize (1000, 800);
        form->onFetchCover = [this] (const juce::String& id, int generation) { coverRequests.push_back ({ id, generation }); };
    }

    void TearDown() override
    {
        form.reset();
        settings.reset();
        library.reset();
        ThemedTest::TearDown();
    }
};

TEST_F (FormFixture, CdTextFillsNamesAndLeavesTheDiscPerformerOut)
{
    CdText text;
    text.titles = { { 0, "Album" }, { 1, "One" }, { 2, "Two" } };
    text.performers = { { 0, "Band" }, { 1, "Band" }, { 2, "Band" }, { 3, "Other" } };
    form->setDisc (test::threeTrackToc(), text);
    const auto job = form->buildJob();
    EXPECT_EQ (job.album, "Album");
    EXPECT_EQ (job.albumArtist, "Band");
    ASSERT_EQ (job.tracks.size(), 3u);
    EXPECT_EQ (job.tracks[0].title, "One");
    EXPECT_EQ (job.tracks[0].artist, "");
    EXPECT_EQ (job.tracks[1].artist, "");
    EXPECT_EQ (job.tracks[2].artist, "Other");
    EXPECT_EQ (form->getFirstStatus(), "Looking the disc up on MusicBrainz...");
}

TEST_F (FormFixture, OneReleaseByDiscIdIsChosenAtOnceWithItsCover)
{
    form->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", true) };
    form->setLookupResult (result, true);
    auto job = form->buildJob();
    EXPECT_EQ (job.album, "First");
    EXPECT_EQ (job.year, 1999);
    EXPECT_EQ (job.tracks[1].artist, "Guest");
    EXPECT_EQ (job.tracks[0].artist, "");
    EXPECT_EQ (form->getFirstStatus(), "Names from MusicBrainz.");
    ASSERT_EQ (coverRequests.size(), 1u);
    EXPECT_EQ (coverRequests[0].first, "id-First");
    EXPECT_TRUE (form->isCoverDownloading());
    EXPECT_EQ (form->getCoverNote(), "Fetching the cover...");

    // A cover that comes back for an older form is dropped.
    form->coverArrived (coverRequests[0].second - 1, juce::MemoryBlock ("x", 1), false);
    EXPECT_TRUE (form->isCoverDownloading());
    form->coverArrived (coverRequests[0].second, std::nullopt, false);
    EXPECT_FALSE (form->isCoverDownloading());
    EXPECT_EQ (form->getCoverNote(), "No cover found; choose one if you like.");
}

TEST_F (FormFixture, EditedNamesAreNotReplacedByALateAnswer)
{
    form->setDisc (test::threeTrackToc(), {});
    form->setNames ("Typed", "Me");
    MusicBrainzResult result;
    result.releases = { release ("First", false), release ("Second", false) };
    form->setLookupResult (result, true);
    EXPECT_EQ (form->buildJob().album, "Typed");
    EXPECT_EQ (form->getFirstStatus(), "MusicBrainz found this disc. Choose it above to fill in its names; that replaces what's typed here.");
    EXPECT_EQ (form->releaseChoices(),
               juce::StringArray ({ "First - Band (1999)", "Second - Band (1999)", "None of these: type the names in" }));

    form->chooseRelease (1);
    EXPECT_EQ (form->buildJob().album, "Second");
    EXPECT_EQ (form->getFirstStatus(), "Names from MusicBrainz. It knows 2 releases of this disc; choose yours above if this isn't it.");
}

TEST_F (FormFixture, NoneOfTheseKeepsNamesAndDropsTheFetchedCover)
{
    form->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", true) };
    form->setLookupResult (result, true);
    form->coverArrived (coverRequests.back().second, juce::MemoryBlock ("jpeg", 4), false);
    ASSERT_TRUE (form->getCover().has_value());
    form->chooseRelease (-1);
    EXPECT_EQ (form->buildJob().album, "First");
    EXPECT_FALSE (form->getCover().has_value());
    EXPECT_EQ (form->getFirstStatus(), "Type the names in. They're written into each file.");
}

TEST_F (FormFixture, StatusWhenNothingIsFound)
{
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
        form->setDisc (test::threeTrackToc(), text);
        MusicBrainzResult result;
        result.reached = c.reached;
        form->setLookupResult (result, true);
        EXPECT_EQ (form->getFirstStatus(), c.status);
        // Once importing, the answer changes no status.
        form->setFirstStatus ("Importing");
        form->setLookupResult (result, false);
        EXPECT_EQ (form->getFirstStatus(), "Importing");
    }
}

TEST_F (FormFixture, ACoverArrivingAfterTheStartOnlyChangesTheNote)
{
    form->setDisc (test::threeTrackToc(), {});
    MusicBrainzResult result;
    result.releases = { release ("First", true) };
    form->setLookupResult (result, true);
    const auto job = form->buildJob();
    EXPECT_FALSE (job.cover.has_value());
    form->coverArrived (coverRequests.back().second, juce::MemoryBlock ("jpeg", 4), true);
    EXPECT_FALSE (form->getCover().has_value());
    EXPECT_EQ (form->getCoverNote(), "No cover: the import started before it arrived.");
}

TEST_F (FormFixture, JobFieldsAreTrimmedAndNumbersChecked)
{
    form->setDisc (test::threeTrackToc(), {});
    form->setNames ("  Album  ", " Artist ");
    const auto job = form->buildJob();
    EXPECT_EQ (job.album, "Album");
    EXPECT_EQ (job.albumArtist, "Artist");
    EXPECT_EQ (job.year, 0);
    EXPECT_EQ (job.format, CdFormat::flac);
    EXPECT_TRUE (job.ejectWhenDone);
    EXPECT_EQ (job.tracks[2].tocIndex, 2);
    EXPECT_EQ (job.tracks[2].number, 3);
}
} // namespace
} // namespace zelvo
