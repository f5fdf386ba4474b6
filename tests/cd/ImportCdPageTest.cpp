/*
 * Tests the CD import page and CdImportSession against a virtual disc of two WAV files.
 * Environment variables point the player at the disc folder and at a local HTTP server that
 * answers the MusicBrainz and cover-art requests. The server's handlers wait on atomics, so a test
 * can remove the disc while a request is still open. After the answer arrives, the test checks
 * that it changes nothing.
 */
#include "cd/DiscImages.h"
#include "support/StandInHttpServer.h"
#include "ui/CdImportSession.h"
#include "ui/ImportCdForm.h"
#include "ui/ImportCdPage.h"
#include "ui/Navigator.h"
#include "ui/PlayerWindowFixture.h"
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zelvo
{
namespace
{
// A Navigator that does nothing, since the page needs one but these tests never navigate.
struct NoNavigation : Navigator
{
    void navigate (const Route&) override {}
    void back() override {}
    void editTags (juce::int64) override {}
    void toggleMiniPlayer() override {}
};

const std::string releaseId = "0c1a4f2e-1111-2222-3333-444455556666";

// The release includes a front cover, so the session goes on to request the cover image after the
// names arrive.
std::string releaseWithCover()
{
    return "{\"releases\":[{\"id\":\"" + releaseId + "\",\"title\":\"Late\",\"artist-credit\":[{\"name\":\"Band\"}],"
           "\"cover-art-archive\":{\"front\":true},"
           "\"media\":[{\"position\":1,\"tracks\":[{\"title\":\"A\",\"length\":2000},{\"title\":\"B\",\"length\":2000}]}]}]}";
}

std::string oneRelease()
{
    return "{\"releases\":[{\"id\":\"r\",\"title\":\"Late\",\"artist-credit\":[{\"name\":\"Band\"}],"
           "\"media\":[{\"position\":1,\"tracks\":[{\"title\":\"A\",\"length\":2000},{\"title\":\"B\",\"length\":2000}]}]}]}";
}

struct ImportCdPageTest : test::PlayerWindowTest
{
    test::TempFolder disc;
    test::StandInHttpServer services;
    NoNavigation navigation;

    void SetUp() override
    {
        PlayerWindowTest::SetUp();
        for (int t = 0; t < 2; ++t)
            ASSERT_TRUE (test::writeCdWav (disc.file ("0" + juce::String (t + 1) + ".wav"), test::sectorAudio (150, t)));
        environment.set ("ZELVO_VIRTUAL_CD", disc.path().getFullPathName().toStdString())
            .set ("ZELVO_CD_TEST_IMPORT", "")
            .set ("ZELVO_MUSICBRAINZ_URL", services.address())
            .set ("ZELVO_COVERART_URL", services.address());
    }

    // An empty network pool means every lookup or download job has finished.
    bool poolIdle() { return player->networkPool().getNumJobs() == 0; }
};

TEST_F (ImportCdPageTest, ALookupThatAnswersAfterTheDiscWentIsIgnored)
{
    std::atomic<bool> answer { false };
    // The handler runs on the server's thread and blocks until the test sets answer.
    services.setHandler ([&] (const test::HttpRequest&)
                         {
                             while (! answer)
                                 std::this_thread::sleep_for (std::chrono::milliseconds (5));
                             return test::HttpReply::json (oneRelease());
                         });
    start();
    ImportCdPage page (*player, navigation);
    page.setSize (1200, 800);
    page.refresh();
    ASSERT_TRUE (test::waitUntil ([&] { return page.getState() == ImportCdPage::State::ready; }));
    // One request has arrived and is still unanswered, so the lookup is in flight.
    ASSERT_TRUE (test::waitUntil ([&] { return services.requestCount() == 1; }));

    // The disc goes away while MusicBrainz is still thinking.
    disc.path().deleteRecursively();
    // Refreshing after the folder is gone must show noDrive at once, without waiting for the
    // lookup.
    page.refresh();
    EXPECT_EQ (page.getState(), ImportCdPage::State::noDrive);

    answer = true;
    // Waiting for the pool and then delivering messages makes the late answer's callback run
    // before the state is checked.
    ASSERT_TRUE (test::waitUntil ([&] { return poolIdle(); }));
    test::deliverPendingMessages();
    EXPECT_EQ (page.getState(), ImportCdPage::State::noDrive);
    EXPECT_TRUE (page.getForm().releaseChoices().isEmpty());
}

TEST_F (ImportCdPageTest, AnAnswerForTheShownDiscFillsTheForm)
{
    services.setHandler ([&] (const test::HttpRequest&) { return test::HttpReply::json (oneRelease()); });
    start();
    ImportCdPage page (*player, navigation);
    page.setSize (1200, 800);
    page.refresh();
    // Waiting for the form to list its two release choices shows the answer has been applied.
    ASSERT_TRUE (test::waitUntil ([&] { return page.getForm().releaseChoices().size() == 2; }));
    EXPECT_EQ (page.getState(), ImportCdPage::State::ready);
    EXPECT_EQ (page.getSession().draft().albumText(), "Late");
    EXPECT_EQ (page.getSession().draft().getFirstStatus(), "Names from MusicBrainz.");
}

TEST_F (ImportCdPageTest, ACoverThatArrivesAfterTheDiscWentIsDropped)
{
    std::atomic<bool> answerCover { false };
    const auto coverPath = "/release/" + releaseId + "/front-500";
    services.setHandler ([&] (const test::HttpRequest& request)
                         {
                             // Every request except the cover gets the release at once; the cover
                             // request blocks until answerCover is set.
                             if (request.path != coverPath)
                                 return test::HttpReply::json (releaseWithCover());
                             while (! answerCover)
                                 std::this_thread::sleep_for (std::chrono::milliseconds (5));
                             return test::HttpReply::bytes ("not really a jpeg", "image/jpeg");
                         });
    start();
    CdImportSession session (*player);
    // A single poll reads the disc and starts the lookup; the session is tested here without a
    // page.
    session.poll();
    ASSERT_TRUE (test::waitUntil ([&] { return session.draft().isCoverDownloading(); }));
    ASSERT_TRUE (test::waitUntil ([&] { return services.requestsTo (coverPath).size() == 1; }));
    EXPECT_EQ (session.draft().albumText(), "Late");

    // The disc goes away while the cover is on its way.
    disc.path().deleteRecursively();
    // Polling after the folder is gone moves the session to noDrive while the cover is still
    // downloading.
    session.poll();
    EXPECT_EQ (session.getState(), CdImportSession::State::noDrive);

    answerCover = true;
    ASSERT_TRUE (test::waitUntil ([&] { return poolIdle(); }));
    test::deliverPendingMessages();
    // The late cover is not stored, and the note stays at its fetching text.
    EXPECT_FALSE (session.draft().getCover().has_value());
    EXPECT_EQ (session.draft().getCoverNote(), "Fetching the cover...");
}
} // namespace
} // namespace zelvo
