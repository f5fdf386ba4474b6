#include "FormatCases.h"
#include "PlaybackSignals.h"

#include "decode/AudioReaderFactory.h"
#include "metadata/AudioFileTypes.h"
#include "playback/AudioEngine.h"
#include "playback/SincResampler.h"
#include "support/AlsaCapture.h"
#include "support/DsdWriter.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zelvo
{
namespace
{
using test::AlsaCapture;
namespace signals = test::signals;

constexpr double deviceRate = 48000.0;
// Where the heard song may stray from where it was asked to be, in device
// frames: two milliseconds, far less than any codec's frame, and room for
// the resampler's ringing where sound starts from silence.
constexpr int tolerance = 96;
// The first frames after a seek fade in; what is compared comes after them.
constexpr int fadeFrames = 2048;
constexpr int comparedFrames = 2048;

/** A file of every type the library takes, and of the codecs its
    containers commonly hold, made from the chirps whose sound tells where
    in the song it is. */
struct HeardCase
{
    std::string label;
    juce::String fileName;
    const test::FormatCase* format = nullptr; // made by its encoder...
    bool (*writeDsd) (const juce::File&, const test::DsdContent&) = nullptr; // ...or written here
};

std::ostream& operator<< (std::ostream& out, const HeardCase& c) { return out << c.label; }

const std::vector<HeardCase>& heardCases()
{
    static const auto cases = []
    {
        std::vector<HeardCase> all;
        for (const auto& format : test::formatCases())
            all.push_back ({ format.label, format.fileName, &format });
        all.push_back ({ "dsf", "song.dsf", nullptr, test::writeDsf });
        all.push_back ({ "dff", "song.dff", nullptr, test::writeDff });
        return all;
    }();
    return cases;
}

/** What the engine plays from file frame `start` on, at the device's rate:
    the straight decoding, resampled as the render path resamples it. */
juce::AudioBuffer<float> playedFrom (const juce::AudioBuffer<float>& decoded, double fileRate, juce::int64 start, int frames)
{
    const double ratio = fileRate / deviceRate;
    const int history = SincResampler::historyFrames;
    const int needed = SincResampler::framesNeeded (ratio, frames);
    juce::AudioBuffer<float> input (2, history + needed);
    input.clear();
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto at = start - history + i;
        if (at >= 0 && at < decoded.getNumSamples())
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, decoded.getSample (ch, (int) at));
    }
    juce::AudioBuffer<float> output (2, frames);
    const float* in[] { input.getReadPointer (0, history), input.getReadPointer (1, history) };
    float* out[] { output.getWritePointer (0), output.getWritePointer (1) };
    SincResampler resampler;
    resampler.process (ratio, in, out, frames);
    return output;
}

/** Largest magnitude of either channel over [from, from + frames). */
float loudest (const juce::AudioBuffer<float>& audio, int from, int frames)
{
    from = juce::jlimit (0, audio.getNumSamples(), from);
    frames = juce::jmin (frames, audio.getNumSamples() - from);
    return frames <= 0 ? 0.0f : juce::jmax (signals::peak (audio, 0, from, frames), signals::peak (audio, 1, from, frames));
}

/** The frame after the last quiet moment at or before `at`, within a fifth
    of a second: where the sound heard at `at` began. */
int soundResumes (const juce::AudioBuffer<float>& audio, int at)
{
    constexpr int window = 4;
    for (int f = at; f >= juce::jmax (window, at - (int) (0.2 * deviceRate)); --f)
        if (loudest (audio, f - window + 1, window) < 0.005f)
            return f + 1;
    return -1;
}

/** The last frame of either channel above a trace of sound. */
int lastSound (const juce::AudioBuffer<float>& audio)
{
    return juce::jmax (signals::lastAbove (audio, 0, 1.0e-4f), signals::lastAbove (audio, 1, 1.0e-4f));
}

class SeeksHeard : public ::testing::TestWithParam<HeardCase>
{
protected:
    void SetUp() override
    {
        const auto& c = GetParam();
        if (c.format != nullptr)
        {
            file = test::makeFormatFile (*c.format);
        }
        else
        {
            file = test::DecoderFixtures::get().scratchFile (c.fileName);
            ASSERT_TRUE (test::writeDsdChirps (file, c.writeDsd));
        }
        ASSERT_TRUE (file.existsAsFile()) << "could not make " << c.fileName;
    }

    juce::File file;
};

// A song loaded at a position and moved about while it plays is heard, each
// time, from the place asked for, and ends where its length says.
TEST_P (SeeksHeard, EachSeekIsHeardFromItsPositionAndTheSongEndsAtItsLength)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = createAudioReader (formats, file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    const double fileRate = reader->sampleRate;
    const auto decoded = test::readSequentially (*reader);
    const double length = (double) reader->lengthInSamples / fileRate;
    ASSERT_GT (length, 3.5);

    struct Mark
    {
        double seconds;         // where the song was sent
        juce::int64 heardAfter; // frames the device had taken by then
        int heardFrom = -1;     // the frame of the capture that plays it
    };
    // Loaded mid-song, forward, back towards the start, near the end.
    std::vector<Mark> marks { { 1.2, 0 }, { 2.6, 0 }, { 0.5, 0 }, { length - 0.4, 0 } };

    AlsaCapture capture;
    auto engine = std::make_unique<AudioEngine>();
    int finished = 0;
    engine->onFinished = [&finished] { ++finished; };
    ASSERT_EQ (engine->openDevice (AlsaCapture::defaultDeviceState (deviceRate)), juce::String());
    marks[0].heardAfter = capture.framesCaptured();
    ASSERT_TRUE (engine->load (file, marks[0].seconds));
    EXPECT_DOUBLE_EQ (engine->length(), length);
    engine->play();
    ASSERT_TRUE (capture.waitUntilPlayed (0.4, deviceRate));
    for (size_t k = 1; k < marks.size(); ++k)
    {
        marks[k].heardAfter = capture.framesCaptured();
        engine->seek (marks[k].seconds);
        if (k + 1 < marks.size())
        {
            ASSERT_TRUE (capture.waitUntilPlayed (0.4, deviceRate));
        }
    }
    ASSERT_TRUE (test::waitUntil ([&finished] { return finished > 0; }));
    EXPECT_FALSE (engine->isPlaying());
    EXPECT_DOUBLE_EQ (engine->position(), length);
    ASSERT_TRUE (capture.waitUntilPlayed (0.1, deviceRate));
    EXPECT_EQ (finished, 1);
    engine.reset();
    const auto heard = capture.captured();

    for (size_t k = 0; k < marks.size(); ++k)
    {
        auto& mark = marks[k];
        SCOPED_TRACE ("sent to " + std::to_string (mark.seconds) + " s");
        const auto start = (juce::int64) (mark.seconds * fileRate);
        const int remaining = (int) ((reader->lengthInSamples - start) / fileRate * deviceRate);
        const auto expected = playedFrom (decoded, fileRate, start, juce::jmin (remaining + 200, (int) deviceRate));

        // Where in the capture the song's sound from the asked position on
        // is heard, past the fade-in: the chirps match at one place only.
        const int searchEnd = k + 1 < marks.size() ? (int) marks[k + 1].heardAfter : heard.getNumSamples();
        const auto match = signals::bestMatch (heard, 0, (int) mark.heardAfter - 4096, searchEnd - fadeFrames - comparedFrames,
                                               expected, 0, fadeFrames, comparedFrames);
        ASSERT_GT (match.correlation, 0.99);
        mark.heardFrom = match.offset - fadeFrames;

        // The seek itself is heard there: sound resumes, after the fade of
        // the sound before it (and whatever the read-ahead had not read yet),
        // with the song from the asked position. A seek that landed elsewhere
        // would put the chirp's match away from where the sound resumed.
        EXPECT_NEAR (soundResumes (heard, mark.heardFrom), mark.heardFrom, tolerance)
            << "frame " << mark.heardFrom << " of the capture plays the asked position, but the sound there "
            << "began elsewhere (-1: not within a fifth of a second before it)";
        // And it fades in: a fade spent on silence the read-ahead had not
        // filled yet would bring the song back at full level, with a click.
        EXPECT_LT (loudest (heard, mark.heardFrom, 48), 0.25f * loudest (expected, 0, 512)) << "no fade-in at frame " << mark.heardFrom;
    }

    // Played on to the end: the last stretch is the song's, and nothing
    // sounds after the song's last frame.
    const auto& last = marks.back();
    const auto tail = playedFrom (decoded, fileRate, (juce::int64) (last.seconds * fileRate), (int) (0.5 * deviceRate));
    const int tailEnd = lastSound (tail);
    ASSERT_GT (tailEnd, 3 * comparedFrames);
    const auto end = signals::bestMatch (heard, 0, last.heardFrom + tailEnd - 2 * comparedFrames,
                                         last.heardFrom + tailEnd - 2 * comparedFrames, tail, 0, tailEnd - 2 * comparedFrames, comparedFrames);
    EXPECT_GT (end.correlation, 0.99) << "the song's last moments";
    EXPECT_NEAR (lastSound (heard), last.heardFrom + tailEnd, tolerance);
}

INSTANTIATE_TEST_SUITE_P (EveryType, SeeksHeard, ::testing::ValuesIn (heardCases()),
                          [] (const ::testing::TestParamInfo<HeardCase>& p) { return p.param.label; });

// Types added to the table later are played and moved about here too.
TEST (SeeksHeardCases, EveryTypeOfTheTableHasARow)
{
    for (const auto& type : AudioFileTypes::all())
        EXPECT_TRUE (std::any_of (heardCases().begin(), heardCases().end(), [&type] (const HeardCase& c)
                                  { return c.fileName.endsWithIgnoreCase (type.extension); }))
            << type.extension << " is never played in SeeksHeard";
}
} // namespace
} // namespace zelvo
