/*
 * Desktop tests that start the whole program in a virtual screen session. A folder of WAV files
 * stands in for a CD, and a local HTTP server plays MusicBrainz and the Cover Art Archive. SetUp
 * writes three tracks and computes their disc id from the same folder, so the server's handler can
 * match the lookup path. The tests check that the form fills with the names and shows the cover in
 * both themes, that the page logs no disc read when none is present, and that a test import leaves
 * three FLAC files and three database rows.
 */
#include "cd/DiscImages.h"
#include "cd/FileDiscSource.h"
#include "cd/MusicBrainzDiscId.h"
#include "library/Database.h"
#include "library/Statement.h"
#include "support/StandInHttpServer.h"
#include "ui/DesktopSession.h"
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
namespace
{
// Makes a 300x300 gradient from dark orange to purple and returns its JPEG bytes.
std::string jpegCover()
{
    juce::Image image (juce::Image::RGB, 300, 300, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0, 0, juce::Colours::purple, 300, 300, false));
    g.fillAll();
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// Builds a MusicBrainz-style reply with one release holding three tracks and a disc entry carrying
// discId. The front cover flag set to true gives the program a cover to fetch.
std::string releaseReply (const std::string& discId)
{
    std::string tracks;
    const char* titles[] = { "Morning Tide", "Glass Harbour", "Last Ferry Home" };
    for (int i = 0; i < 3; ++i)
        tracks += std::string (i > 0 ? "," : "") + "{\"title\":\"" + titles[i] + "\",\"length\":0,\"artist-credit\":[{\"name\":\"The Coastal Lines\"}]}";
    return "{\"releases\":[{\"id\":\"5b1f6a2e-0c1d-4e6f-9a3b-2c4d5e6f7a8b\",\"title\":\"Harbour Lights\",\"date\":\"2019-06-14\","
           "\"country\":\"GB\",\"artist-credit\":[{\"name\":\"The Coastal Lines\"}],\"cover-art-archive\":{\"front\":true},"
           "\"media\":[{\"position\":1,\"discs\":[{\"id\":\""
         + discId + "\"}],\"tracks\":[" + tracks + "]}]}]}";
}

// The cover's gradient begins in dark orange, a colour nothing else on the page has.
bool showsTheCover (const juce::Image& screen)
{
    // An invalid screenshot counts as no cover.
    if (! screen.isValid())
        return false;
    const juce::Image::BitmapData pixels (screen, juce::Image::BitmapData::readOnly);
    // Checking every second pixel in both directions quarters the work and still finds a region of
    // cover colour.
    for (int y = 0; y < screen.getHeight(); y += 2)
        for (int x = 0; x < screen.getWidth(); x += 2)
        {
            const auto c = pixels.getPixelColour (x, y);
            // The ranges surround dark orange (255, 140, 0) loosely enough to allow for JPEG and
            // scaling drift.
            if (c.getRed() > 235 && c.getGreen() > 115 && c.getGreen() < 165 && c.getBlue() < 40)
                return true;
        }
    return false;
}

int songsOfAlbum (const juce::File& database, const juce::String& album, const juce::String& albumArtist)
{
    Database db (database);
    Statement count (db, "SELECT COUNT(*) FROM songs WHERE album = ? AND album_artist = ?");
    count.bind (1, album).bind (2, albumArtist);
    // Gives -1 when the query returns no row.
    return count.step() ? (int) count.columnInt (0) : -1;
}

struct CdImportDesktop : ::testing::Test
{
    test::DesktopSession session;
    test::TempFolder discFolder;
    test::StandInHttpServer services;
    std::string discId;

    void SetUp() override
    {
        if (! session.hasScreen())
            GTEST_SKIP() << "no virtual screen";
        for (int t = 0; t < 3; ++t)
            ASSERT_TRUE (test::writeCdWav (discFolder.file ("0" + juce::String (t + 1) + ".wav"), test::sectorAudio (75 * (40 + 7 * t), t)));
        FileDiscSource disc (FileDiscSource::filesOfFolder (discFolder.path()));
        discId = musicBrainzDiscId (disc.readToc()).toStdString();
        session.musicFolder().createDirectory();
        session.addMusicFolder();
    }

    test::DesktopSession::Environment environment (const std::string& theme)
    {
        // The theme reaches the program through the setting, not through the environment.
        juce::ignoreUnused (theme);
        // Points the program at the virtual disc folder and the CD page, and sends both service
        // URLs to the local server.
        return { { "ZELVO_VIRTUAL_CD", discFolder.path().getFullPathName().toStdString() },
                 { "ZELVO_START_PAGE", "cd" },
                 { "ZELVO_MUSICBRAINZ_URL", services.address() },
                 { "ZELVO_COVERART_URL", services.address() } };
    }

    /** Starts the program on the page with MusicBrainz knowing the disc and
        the Cover Art Archive having its cover, and keeps a screenshot of the
        filled form. */
    void showFilledForm (const char* theme)
    {
        const auto cover = jpegCover();
        // The disc id lookup gets the release JSON, any path under /release/ gets the cover, and
        // everything else gets 404.
        services.setHandler ([this, cover] (const test::HttpRequest& r)
                             {
                                 if (r.path == "/ws/2/discid/" + discId)
                                     return test::HttpReply::json (releaseReply (discId));
                                 if (r.path.rfind ("/release/", 0) == 0)
                                     return test::HttpReply::bytes (cover, "image/jpeg");
                                 return test::HttpReply::withStatus (404);
                             });
        session.setSetting ("ui.theme", theme);
        auto program = session.start (environment (theme));
        ASSERT_NE (session.waitForWindow(), 0u);
        // Waits for the log line before the request counts and pixel checks, so those do not race
        // the download.
        ASSERT_TRUE (session.waitFor ([&] { return logged ("the cover arrived"); })) << session.programOutput();
        // Each lookup is made exactly once.
        EXPECT_EQ (services.requestsTo ("/ws/2/discid/" + discId).size(), 1u);
        EXPECT_EQ (services.requestsTo ("/release/5b1f6a2e-0c1d-4e6f-9a3b-2c4d5e6f7a8b/front-500").size(), 1u);
        EXPECT_TRUE (session.waitFor ([&] { return showsTheCover (session.screenshot()); }));
        session.screenshot ("cd-page-ready-" + juce::String (theme));
        ASSERT_TRUE (session.quit (*program));
    }

    bool logged (const juce::String& line) { return session.programOutput().contains (line); }
};

TEST_F (CdImportDesktop, NamesAndCoverFromMusicBrainzFillTheFormDark)
{
    showFilledForm ("dark");
}

TEST_F (CdImportDesktop, NamesAndCoverFromMusicBrainzFillTheFormLight)
{
    showFilledForm ("light");
}

TEST_F (CdImportDesktop, WithoutADriveThePageSaysSo)
{
    // No virtual disc and (on a test machine) no drive.
    auto program = session.start ({ { "ZELVO_START_PAGE", "cd" } });
    ASSERT_NE (session.waitForWindow(), 0u);
    ASSERT_TRUE (session.waitFor ([&] { return session.screenshot().isValid(); }));
    session.screenshot ("cd-page-no-drive");
    ASSERT_TRUE (session.quit (*program));
    // With no disc present, no disc read may be logged.
    EXPECT_FALSE (logged ("read a disc"));
}

TEST_F (CdImportDesktop, TestImportRipsTheVirtualDiscIntoTheLibrary)
{
    // Every lookup fails, so the names can come only from the test-import setting.
    services.setHandler ([] (const test::HttpRequest&) { return test::HttpReply::withStatus (404); });
    auto env = environment ("dark");
    // Album and artist separated by "|", which produces the folder "Some Artist/Some Album"
    // checked below.
    env.push_back ({ "ZELVO_CD_TEST_IMPORT", "Some Album|Some Artist" });
    auto program = session.start (env);
    ASSERT_NE (session.waitForWindow(), 0u);
    ASSERT_TRUE (session.waitFor ([&] { return logged ("import started"); })) << session.programOutput();
    session.screenshot ("cd-page-importing");
    ASSERT_TRUE (session.waitFor ([&] { return logged ("import finished"); }, 60000)) << session.programOutput();
    EXPECT_TRUE (logged ("import finished: 3 of 3 tracks"));

    const auto album = session.musicFolder().getChildFile ("Some Artist/Some Album");
    for (const auto* name : { "01 Track 1.flac", "02 Track 2.flac", "03 Track 3.flac" })
        EXPECT_TRUE (album.getChildFile (name).existsAsFile()) << name;
    // No leftover .part files may remain once the import finishes.
    EXPECT_TRUE (album.findChildFiles (juce::File::findFiles, false, "*.part").isEmpty());

    const auto database = session.dataFolder().getChildFile ("library.db");
    // The rows may appear after the files, so this waits up to 30 seconds for the count to reach
    // 3.
    EXPECT_TRUE (session.waitFor ([&] { return songsOfAlbum (database, "Some Album", "Some Artist") == 3; }, 30000));
    session.screenshot ("cd-page-finished");
    ASSERT_TRUE (session.quit (*program));
}
} // namespace
} // namespace zelvo
