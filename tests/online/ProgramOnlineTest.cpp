/*
 * Launches the built program as its own process on a WAV file and checks from outside that it
 * plays the song, stores LRCLIB lyrics and a Deezer cover, and sends its user agent. The fixture
 * writes a tagged tone. Through environment variables it points the program's home, runtime and
 * data folders at a temporary folder and its three service addresses at servers in this process.
 * It captures the audio output and reads the library database through a connection of its own
 * while polling for results.
 */
#include "library/Database.h"
#include "library/Statement.h"
#include "online/OnlineTestSupport.h"
#include "online/StandInCoverServices.h"
#include "support/AlsaCapture.h"
#include "support/StandInHttpServer.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <fileref.h>
#include <tpropertymap.h>

namespace zelvo
{
namespace
{
using test::HttpReply;
using test::HttpRequest;

/** The real program, with its online services pointed at stand-ins in this process. */
class ProgramOnline : public ::testing::Test
{
protected:
    // The servers are scripted before any launch, so the program's first requests already find
    // their handlers.
    ProgramOnline()
    {
        // The runtime folder is created here because it is passed as XDG_RUNTIME_DIR. The data
        // folder is not created here.
        temp.file ("runtime").createDirectory();
        temp.file ("songs").createDirectory();
        lrcLib.setHandler ([] (const HttpRequest& r)
                           {
                               // Lyrics come only for this exact artist and title, which writeSong
                               // puts in the song's tags. Every other request gets 404 with a JSON
                               // body.
                               if (r.path == "/api/get" && r.param ("artist_name") == "Stand-in Artist" && r.param ("track_name") == "Sung Song")
                                   return HttpReply::json (R"({"id":1,"syncedLyrics":"[00:00.50]First line\n[00:02.00]Second line"})");
                               return HttpReply::withStatus (404, R"({"code":404})");
                           });
        covers.serveImage ("/cover.jpg", test::pngBytes (64, 64));
        // The hit's title must occur in the Deezer query. Its cover is the 64×64 image served at
        // /cover.jpg on the Deezer server.
        covers.addDeezerHit ({ "Stand-in Artist", "Sung Song", "Sung Song", 6.0, "/cover.jpg" });
    }

    /** A tagged song of quiet tone. */
    juce::File writeSong (const juce::String& name, double seconds)
    {
        const auto file = temp.file ("songs/" + name);
        // The frame count is seconds × 44100, so 6 s gives 264600 frames per channel.
        juce::AudioBuffer<float> audio (2, (int) (seconds * 44100.0));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, 0.2f * std::sin ((float) i * 0.0627f));
        EXPECT_TRUE (test::writeWavFile (file, audio, 44100.0));

        // The tags are written after the WAV exists. Their ARTIST and TITLE match the lyrics
        // handler and the Deezer hit.
        TagLib::FileRef ref (file.getFullPathName().toRawUTF8());
        auto properties = ref.file()->properties();
        properties.replace ("ARTIST", TagLib::StringList ("Stand-in Artist"));
        properties.replace ("TITLE", TagLib::StringList ("Sung Song"));
        ref.file()->setProperties (properties);
        EXPECT_TRUE (ref.save());
        return file;
    }

    std::unique_ptr<test::Subprocess> launch (const juce::File& song)
    {
        // The program path and the song are the command line, and the listed variables are its
        // environment. Output goes to output.txt in the temporary folder.
        return std::make_unique<test::Subprocess> (
            std::vector<std::string> { ZELVO_BINARY, song.getFullPathName().toStdString() },
            std::vector<std::pair<std::string, std::string>> {
                { "HOME", capture.home().getFullPathName().toStdString() },
                { "XDG_RUNTIME_DIR", temp.file ("runtime").getFullPathName().toStdString() },
                { "ZELVO_DATA_DIR", temp.file ("data").getFullPathName().toStdString() },
                { "ZELVO_ALLOW_SECOND_INSTANCE", "" },
                { "ZELVO_LRCLIB_URL", lrcLib.address() },
                { "ZELVO_DEEZER_URL", covers.deezer.address() },
                { "ZELVO_ITUNES_URL", covers.iTunes.address() },
            },
            temp.file ("output.txt").getFullPathName().toStdString());
    }

    /** The first column of the first row, read through a connection of the test's own. */
    juce::String query (const juce::String& sql)
    {
        // Each call opens its own connection to the program's library file and closes it on
        // return.
        Database db (temp.file ("data/library.db"));
        Statement statement (db, sql);
        // Returns an empty string when there is no row, which the pollUntil checks below test for.
        return statement.step() ? statement.columnText (0) : juce::String();
    }

    test::TempFolder temp;
    test::AlsaCapture capture;
    test::StandInHttpServer lrcLib;
    test::StandInCoverServices covers;
};
} // namespace

TEST_F (ProgramOnline, APlayingSongGetsItsLyricsAndACoverFromTheServices)
{
    const auto song = writeSong ("sung.wav", 6.0);
    auto program = launch (song);
    // Waits up to 30 s for the capture to report the song as played on the "default" device.
    ASSERT_TRUE (capture.waitUntilPlayed (1.0, 44100.0, "default", 30000));

    // Lyrics are written at some time after playback starts, so this polls the table for up to 30
    // s.
    ASSERT_TRUE (test::pollUntil ([&] { return query ("SELECT source FROM lyrics").isNotEmpty(); }, 30000));
    EXPECT_EQ (query ("SELECT source || '|' || synced || '|' || text FROM lyrics"),
               "LRCLIB|1|[00:00.50]First line\n[00:02.00]Second line\n");

    // The song has no cover of its own: the background search finds one.
    ASSERT_TRUE (test::pollUntil ([&] { return query ("SELECT status FROM online_covers").isNotEmpty(); }, 30000));
    const auto id = query ("SELECT id FROM songs");
    // The status and the source are read for this song's id.
    EXPECT_EQ (query ("SELECT status || '|' || source FROM online_covers WHERE song_id = " + id), "found|Deezer");
    // The downloaded cover is stored under the song's id in data/artwork/online.
    EXPECT_TRUE (temp.file ("data/artwork/online/" + id + ".jpg").existsAsFile());
    // A clean shutdown must end with exit code 0.
    ASSERT_EQ (program->terminate(), std::optional<int> (0));

    // The request log is read after the program has ended. The duration sent is the song's length
    // in whole seconds: "6" for the 6 s file.
    const auto lookup = lrcLib.requestsTo ("/api/get").at (0);
    EXPECT_EQ (lookup.param ("duration"), "6");
    // rfind with position 0 tests for a prefix, so only the start of the user agent is fixed.
    EXPECT_EQ (lookup.header ("user-agent").rfind ("ZELVO/1.0 (", 0), 0u);
}
} // namespace zelvo
