#include "core/Settings.h"
#include "library/Database.h"
#include "library/DatabaseSettings.h"
#include "library/Statement.h"
#include "support/AlsaCapture.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
constexpr double songRate = 44100.0;

/** The real program, started on a data folder and an ALSA home of the test's own. */
class ProgramPlayback : public ::testing::Test
{
protected:
    ProgramPlayback()
    {
        temp.file ("runtime").createDirectory();
        temp.file ("songs").createDirectory();
    }

    juce::File writeTone (const juce::String& name, double frequency, double seconds)
    {
        const auto file = temp.file ("songs/" + name);
        juce::AudioBuffer<float> audio (2, (int) (seconds * songRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / songRate));
        EXPECT_TRUE (test::writeWavFile (file, audio, songRate));
        return file;
    }

    std::unique_ptr<test::Subprocess> launch (const std::vector<std::string>& files)
    {
        std::vector<std::string> arguments { ZELVO_BINARY };
        arguments.insert (arguments.end(), files.begin(), files.end());
        return std::make_unique<test::Subprocess> (arguments, std::vector<std::pair<std::string, std::string>> {
            { "HOME", capture.home().getFullPathName().toStdString() },
            { "XDG_RUNTIME_DIR", temp.file ("runtime").getFullPathName().toStdString() },
            { "ZELVO_DATA_DIR", temp.file ("data").getFullPathName().toStdString() },
            { "ZELVO_ALLOW_SECOND_INSTANCE", "" },
        });
    }

    juce::String setting (const juce::String& key)
    {
        Database db (temp.file ("data/library.db"));
        return DatabaseSettings (db).get (key);
    }

    /** Which of the frequencies dominates 100 ms of the capture from `at`. */
    static double dominant (const juce::AudioBuffer<float>& audio, int at, std::initializer_list<double> frequencies, double rate)
    {
        double best = 0.0, bestLevel = -1.0;
        for (const auto f : frequencies)
        {
            double re = 0.0, im = 0.0;
            const int n = (int) (0.1 * rate);
            for (int i = 0; i < n; ++i)
            {
                const double v = audio.getSample (0, at + i);
                re += v * std::cos (juce::MathConstants<double>::twoPi * f * i / rate);
                im += v * std::sin (juce::MathConstants<double>::twoPi * f * i / rate);
            }
            const double level = re * re + im * im;
            if (level > bestLevel)
            {
                bestLevel = level;
                best = f;
            }
        }
        return best;
    }

    static int soundingSamples (const juce::AudioBuffer<float>& audio)
    {
        int count = 0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            count += audio.getSample (0, i) != 0.0f ? 1 : 0;
        return count;
    }

    test::TempFolder temp;
    test::AlsaCapture capture;
};

TEST_F (ProgramPlayback, PlaysTheFileItIsStartedWithAndTheOneASecondStartHandsOver)
{
    const auto first = writeTone ("first song.wav", 440.0, 8.0);
    const auto second = writeTone ("second.wav", 1000.0, 8.0);

    // The device opens at the start, at its default rate, and is played into
    // from then on.
    auto program = launch ({ "/no/such/file.wav", first.getFullPathName().toStdString() });
    ASSERT_TRUE (capture.waitUntilPlayed (2.0, songRate, "default", 30000));
    ASSERT_TRUE (program->isRunning());

    auto secondStart = launch ({ second.getFullPathName().toStdString() });
    EXPECT_EQ (secondStart->waitForExit (20000), std::optional<int> (0));
    ASSERT_TRUE (capture.waitUntilPlayed (1.5, songRate));
    ASSERT_EQ (program->terminate(), std::optional<int> (0));

    const auto played = capture.captured();
    int onset = 0;
    while (onset < played.getNumSamples() && played.getSample (0, onset) == 0.0f)
        ++onset;
    ASSERT_LT (onset + (int) (3.0 * songRate), played.getNumSamples());

    // The device runs at its default rate; the song was resampled to it.
    const double rate = songRate;
    EXPECT_EQ (dominant (played, onset + (int) (0.5 * rate), { 440.0, 1000.0 }, rate), 440.0);
    const int end = played.getNumSamples() - (int) (0.5 * rate);
    EXPECT_EQ (dominant (played, end, { 440.0, 1000.0 }, rate), 1000.0);

    // Both files joined the library; the second is what was playing at exit.
    Database db (temp.file ("data/library.db"));
    Statement songs (db, "SELECT id, path FROM songs ORDER BY id");
    std::vector<std::pair<juce::int64, juce::String>> rows;
    while (songs.step())
        rows.emplace_back (songs.columnInt (0), songs.columnText (1));
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].second, first.getFullPathName());
    EXPECT_EQ (rows[1].second, second.getFullPathName());
    EXPECT_EQ (setting ("player.queue"), juce::String (rows[1].first));
    EXPECT_NEAR (setting ("player.position").getDoubleValue(), 1.5, 0.6);
}

TEST_F (ProgramPlayback, TheNextStartResumesPausedWhereTheLastEnded)
{
    const auto song = writeTone ("long.wav", 440.0, 30.0);

    auto program = launch ({ song.getFullPathName().toStdString() });
    ASSERT_TRUE (capture.waitUntilPlayed (2.5, songRate, "default", 30000));
    ASSERT_EQ (program->terminate(), std::optional<int> (0));

    const auto queue = setting ("player.queue");
    const auto position = setting ("player.position");
    EXPECT_EQ (queue, "1");
    EXPECT_EQ (setting ("player.queueIndex"), "0");
    EXPECT_GT (position.getDoubleValue(), 1.0);
    EXPECT_GT (soundingSamples (capture.captured()), 0);

    // The next start makes a new capture; nothing may be heard while its
    // device plays on.
    ASSERT_TRUE (capture.captureFile().deleteFile());
    program = launch ({});
    ASSERT_TRUE (capture.waitUntilPlayed (1.5, songRate, "default", 30000));
    ASSERT_EQ (program->terminate(), std::optional<int> (0));

    // Loaded at its place but not playing: the position stands still and the
    // device heard nothing.
    EXPECT_EQ (setting ("player.queue"), queue);
    // Loading starts at a whole sample, at most one before the stored place;
    // both places are stored with six decimals.
    EXPECT_NEAR (setting ("player.position").getDoubleValue(), position.getDoubleValue(), 1.0 / songRate + 1.0e-6);
    EXPECT_EQ (soundingSamples (capture.captured()), 0);
}
} // namespace
} // namespace zelvo
