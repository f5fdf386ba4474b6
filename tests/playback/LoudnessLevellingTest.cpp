#include "PlaybackSignals.h"

#include "analysis/Analysis.h"
#include "library/Database.h"
#include "library/SongLoudnessTable.h"
#include "playback/AudioEngine.h"
#include "playback/LoudnessLevelling.h"
#include "support/AlsaCapture.h"
#include "support/SongRows.h"
#include "support/TempFolder.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using test::AlsaCapture;
namespace signals = test::signals;

constexpr double rate = 48000.0;
constexpr double songSeconds = 3.0;
constexpr double toneHz = 1000.0;

double toDb (double amplitude) { return 20.0 * std::log10 (amplitude); }

/** Songs of one album written, entered in a library and measured as the
    analysis pass measures them, with the levelling that reads their figures. */
class LoudnessLevellingTest : public ::testing::Test
{
protected:
    // A 1 kHz tone in both channels measures its own level in dBFS; `click`
    // puts a short burst at that amplitude in its middle.
    Song addSong (int track, double lufs, float click = 0.0f)
    {
        auto audio = signals::tone (toneHz, (float) std::pow (10.0, lufs / 20.0), songSeconds, rate);
        for (int i = 0; click > 0.0f && i < 48; ++i)
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, (int) (rate * songSeconds / 2) + i, i % 2 == 0 ? click : -click);

        const auto file = temp.file (juce::String (track) + ".wav");
        EXPECT_TRUE (test::writeWavFile (file, audio, rate, 32));
        test::SongRow row (file.getFullPathName());
        row.withAlbum ("Album").withArtist ("Band").withTrack (1, track);
        row.fileMtime = 1000;

        Song song;
        song.id = test::insertSong (db, row);
        song.path = file.getFullPathName();
        song.album = "Album";
        song.artist = "Band";
        song.trackNo = track;
        song.discNo = 1;
        song.fileMtime = 1000;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const auto measured = Analysis::measureLoudness (formats, file);
        EXPECT_TRUE (measured.has_value());
        if (measured)
            SongLoudnessTable (db).store (song.id, { measured->integrated, measured->range, measured->truePeak,
                                                     measured->histogram.toBytes() }, song.fileMtime);
        album.push_back (song);
        return song;
    }

    // Plays the songs as one queue, each joined to the one before without a
    // gap at the level the levelling gives it, and returns what the device played.
    juce::AudioBuffer<float> play (const std::vector<Song>& songs)
    {
        AlsaCapture capture;
        {
            AudioEngine engine;
            EXPECT_EQ (engine.openDevice (AlsaCapture::defaultDeviceState (rate)), juce::String());
            bool finished = false;
            size_t next = 1;
            const auto primeFollowing = [&]
            {
                if (next < songs.size())
                    EXPECT_TRUE (engine.primeNext (juce::File (songs[next].path), 0.0, (juce::int64) next,
                                                   levelling.levelFor (songs[next], true)));
            };
            engine.onFinished = [&] { finished = true; };
            engine.onJoined = [&] (juce::int64) { ++next; primeFollowing(); };
            EXPECT_TRUE (engine.load (juce::File (songs[0].path), 0.0, levelling.levelFor (songs[0], songs.size() > 1)));
            engine.play();
            primeFollowing();
            EXPECT_TRUE (test::waitUntil ([&] { return finished; }, 30000));
        }
        return capture.captured();
    }

    // The tone's level in dB in the middle second of song `i` of a capture.
    static double levelOfSong (const juce::AudioBuffer<float>& played, int i)
    {
        const int start = signals::firstAbove (played, 0, 0.0005f);
        const int at = start + (int) (rate * (songSeconds * i + 1.0));
        return toDb (signals::toneAmplitude (played, 0, at, (int) (rate * 0.5), toneHz, rate));
    }

    void choose (LoudnessLevelling::Mode mode, bool peakProtection = true)
    {
        LoudnessLevelling::Choices choices;
        choices.mode = mode;
        choices.peakProtection = peakProtection;
        levelling.setChoices (choices);
    }

    test::TempFolder temp;
    Database db { temp.file ("library.db") };
    std::vector<Song> album;
    LoudnessLevelling levelling { db, [this] (const Song&) { return album; } };
};

TEST_F (LoudnessLevellingTest, TrackModeEvensOutSongsAndAlbumModeKeepsTheirDifference)
{
    const auto quiet = addSong (1, -30.0);
    const auto loud = addSong (2, -20.0);

    choose (LoudnessLevelling::Mode::track);
    auto played = play ({ quiet, loud });
    EXPECT_NEAR (levelOfSong (played, 0), levelOfSong (played, 1), 0.5);
    // Both at the reference: a tone at -18 LUFS has an amplitude of -18 dBFS.
    EXPECT_NEAR (levelOfSong (played, 0), -18.0, 0.5);

    choose (LoudnessLevelling::Mode::album);
    played = play ({ quiet, loud });
    EXPECT_NEAR (levelOfSong (played, 1) - levelOfSong (played, 0), 10.0, 0.5);

    // Auto takes the album's gain for its tracks in order.
    choose (LoudnessLevelling::Mode::automatic);
    EXPECT_EQ (levelling.gainFor (quiet, true).dB, levelling.gainFor (loud, true).dB);
    EXPECT_TRUE (levelling.gainFor (quiet, true).album);
    EXPECT_FALSE (levelling.gainFor (quiet, false).album);

    // Songs without an album name have no album figure, in any mode.
    choose (LoudnessLevelling::Mode::album);
    auto loose = quiet;
    loose.album = {};
    EXPECT_FALSE (levelling.gainFor (loose, true).album);
    EXPECT_NEAR (levelling.gainFor (loose, true).dB, 12.0, 0.1);
}

TEST_F (LoudnessLevellingTest, PeakProtectionKeepsTheTruePeakAtMinusOneDbtp)
{
    // Quiet, with a burst near full scale: +12 dB would take it far over.
    const auto song = addSong (1, -30.0, 0.7f);
    choose (LoudnessLevelling::Mode::track);
    const auto gain = levelling.gainFor (song, false);
    EXPECT_TRUE (gain.peakLimited);
    EXPECT_LT (gain.dB, 12.0);

    const auto played = play ({ song });
    const float ceiling = (float) std::pow (10.0, LoudnessLevelling::peakCeiling / 20.0);
    const auto peak = signals::peak (played, 0, 0, played.getNumSamples());
    EXPECT_LE (peak, ceiling * 1.001f);
    EXPECT_GT (peak, ceiling * 0.8f) << "the gain goes up to the ceiling";

    // The captured audio's own true peak, measured as the analysis measures
    // songs, stays at or below the ceiling too.
    const auto file = temp.file ("captured.wav");
    ASSERT_TRUE (test::writeWavFile (file, played, rate, 32));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto measured = Analysis::measureLoudness (formats, file);
    ASSERT_TRUE (measured.has_value());
    EXPECT_LE (measured->truePeak, LoudnessLevelling::peakCeiling + 0.05);
}

TEST_F (LoudnessLevellingTest, GainsFollowTheChoicesAndTheFiguresThereAre)
{
    const auto measured = addSong (1, -28.0);  // 10 dB below the reference
    Song unmeasured = measured;
    unmeasured.id = 9999;
    Song tagged = measured;
    tagged.gain.trackGain = 3.0;
    tagged.gain.trackPeak = 0.5;  // -6 dBFS

    struct Case
    {
        LoudnessLevelling::Choices choices;
        const Song* song;
        double dB;
        bool levelled;
    };
    using Mode = LoudnessLevelling::Mode;
    const Case cases[] {
        { { Mode::track, -18.0, 0.0, true, true }, &measured, 10.0, true },
        { { Mode::track, -23.0, 2.0, true, true }, &measured, 7.0, true },
        { { Mode::off, -18.0, 2.0, true, true }, &measured, 0.0, false },
        { { Mode::track, -18.0, -4.0, true, true }, &unmeasured, -4.0, false },  // the pre-amp alone
        { { Mode::track, -18.0, 0.0, true, true }, &tagged, 3.0, true },
        { { Mode::track, -18.0, 0.0, false, true }, &tagged, 10.0, true },
        { { Mode::track, -18.0, 6.0, true, true }, &tagged, 5.0, true },         // peak protection: -1 - (-6)
        { { Mode::track, -18.0, 6.0, true, false }, &tagged, 9.0, true },
    };
    for (const auto& c : cases)
    {
        levelling.setChoices (c.choices);
        const auto gain = levelling.gainFor (*c.song, false);
        EXPECT_NEAR (gain.dB, c.dB, 0.1) << LoudnessLevelling::modeText (c.choices.mode) << " " << c.choices.preamp;
        EXPECT_EQ (gain.levelled, c.levelled);
    }
}
} // namespace
} // namespace zelvo
