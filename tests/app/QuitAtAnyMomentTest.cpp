#include "library/Database.h"
#include "library/Statement.h"
#include "support/AlsaCapture.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/Tones.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
constexpr double songRate = 44100.0;

juce::AudioBuffer<float> tone (double frequency, double seconds)
{
    return test::sineTone (frequency, seconds, songRate);
}

// Quitting is asked for at moments nobody chooses: during the first scan of a
// library, while songs are analysed, while one plays. Whatever is going on,
// the program saves its state and ends with status 0.
TEST (QuitAtAnyMoment, EveryQuitEndsCleanlyAndKeepsTheQueue)
{
    test::TempFolder temp;
    test::AlsaCapture capture;
    temp.file ("runtime").createDirectory();

    const auto music = temp.file ("music");
    music.createDirectory();
    const auto shortTone = tone (440.0, 0.05);
    for (int i = 0; i < 1500; ++i)
    {
        const auto file = music.getChildFile ("album " + juce::String (i / 20) + "/" + juce::String (i) + ".wav");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (test::writeWavFile (file, shortTone, songRate));
    }
    const auto song = temp.file ("playing.wav");
    ASSERT_TRUE (test::writeWavFile (song, tone (660.0, 20.0), songRate));

    const auto data = temp.file ("data");
    const auto log = temp.file ("run.log");
    juce::Random random (20261213);
    constexpr int quits = 100;
    juce::StringArray failures;

    for (int run = 0; run < quits; ++run)
    {
        // Every third run starts from nothing, so that the first scan is under way.
        data.getChildFile ("zelvo.log").deleteFile();
        if (run % 3 == 0)
        {
            data.deleteRecursively();
            data.createDirectory();
            Database db (data.getChildFile ("library.db"));
            Statement (db, "INSERT INTO folders (path) VALUES (?)").bind (1, music.getFullPathName()).run();
        }

        const auto delayMs = random.nextInt (1500);
        test::Subprocess program ({ ZELVO_BINARY, song.getFullPathName().toStdString() },
                                  { { "HOME", capture.home().getFullPathName().toStdString() },
                                    { "XDG_RUNTIME_DIR", temp.file ("runtime").getFullPathName().toStdString() },
                                    { "ZELVO_DATA_DIR", data.getFullPathName().toStdString() },
                                    { "ZELVO_ALLOW_SECOND_INSTANCE", "1" } },
                                  log.getFullPathName().toStdString());
        ASSERT_TRUE (program.started());
        // Once the program runs its own code (its log exists), the moment of
        // the quit is the point of the test: it is left to chance.
        test::pollUntil ([&] { return data.getChildFile ("zelvo.log").existsAsFile() || ! program.isRunning(); }, 20000);
        juce::Thread::sleep (delayMs);
        const auto status = program.terminate (30000);

        if (status != std::optional<int> (0))
            failures.add ("run " + juce::String (run) + " after " + juce::String (delayMs) + " ms: "
                          + (status ? "status " + juce::String (*status) : juce::String ("did not end")) + "\n"
                          + log.loadFileAsString().getLastCharacters (2000));
    }

    EXPECT_TRUE (failures.isEmpty()) << failures.size() << " of " << quits << " quits failed\n"
                                     << failures.joinIntoString ("\n---\n");

    Database db (data.getChildFile ("library.db"));
    Statement queue (db, "SELECT value FROM settings WHERE key = 'player.queue'");
    EXPECT_TRUE (queue.step() && queue.columnText (0).isNotEmpty()) << "the last run's queue was saved";
}
} // namespace
} // namespace zelvo
