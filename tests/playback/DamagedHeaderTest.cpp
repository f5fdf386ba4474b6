/*
 * Writes undamaged one-second WAV, AIFF and FLAC files, damages their headers in place, and checks
 * how createAudioReader and computeWaveform cope. Headers claiming channel counts or sample rates
 * that no music has must give no reader, and an empty waveform within a time limit. Headers
 * claiming lengths far beyond the file must give a reader whose length stops at the real end and
 * whose last frames match the written tones exactly. Each case writes its file into a TempFolder
 * of its own, then a Damage or LengthDamage lambda overwrites header fields.
 */
#include "analysis/Waveform.h"
#include "decode/AudioReaderFactory.h"
#include "support/DamagedFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <thread>

namespace zelvo
{
namespace
{
constexpr double rate = 44100.0;
constexpr int frames = 44100;

// A second of two different tones, quantised to 16 bits so that a lossless
// decode gives back exactly these values.
juce::AudioBuffer<float> tones()
{
    juce::AudioBuffer<float> audio (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, std::round (0.5f * std::sin ((float) i * 0.01f * (float) (c + 1)) * 32767.0f) / 32768.0f);
    return audio;
}

enum class Kind { wav, aiff, flac };

juce::File makeFile (const test::TempFolder& temp, Kind kind)
{
    // The formats are static, so the pointers stored below stay valid. The order of formats and
    // names must follow the Kind enum, which indexes both arrays.
    static juce::WavAudioFormat wav;
    static juce::AiffAudioFormat aiff;
    static juce::FlacAudioFormat flac;
    juce::AudioFormat* formats[] = { &wav, &aiff, &flac };
    const char* names[] = { "song.wav", "song.aiff", "song.flac" };

    const auto file = temp.file (names[(int) kind]);
    EXPECT_TRUE (test::writeAudioFile (*formats[(int) kind], file, tones(), rate));
    return file;
}

// The FLAC stream header (STREAMINFO) starts 8 bytes into the file; these
// rewrite its 20-bit sample rate and its 36-bit total of samples.
void setFlacSampleRate (const juce::File& file, juce::uint32 hz)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Byte 20 holds the rate's low 4 bits in its high nibble; its low nibble belongs to the fields
    // that follow and is kept. For 44100 (0x0AC44), the three bytes become 0x0A, 0xC4, and 0x40
    // combined with that kept nibble.
    const auto keep = (juce::uint8) (static_cast<const juce::uint8*> (bytes.getData())[20] & 0x0f);
    ASSERT_TRUE (test::overwriteBytes (file, 18, { (juce::uint8) (hz >> 12), (juce::uint8) (hz >> 4),
                                                   (juce::uint8) (((hz & 0x0f) << 4) | keep) }));
}

void setFlacTotalSamples (const juce::File& file, juce::uint64 total)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The high nibble of byte 21 ends the bits-per-sample field and is kept. The low nibble takes
    // bits 32 to 35 of the total, and bytes 22 to 25 take the low 32 bits, big-endian.
    const auto keep = (juce::uint8) (static_cast<const juce::uint8*> (bytes.getData())[21] & 0xf0);
    ASSERT_TRUE (test::overwriteBytes (file, 21, { (juce::uint8) (keep | ((total >> 32) & 0x0f)) }));
    ASSERT_TRUE (test::overwriteBigEndian32 (file, 22, (juce::uint32) total));
}

// Runs `work` on a thread of its own and says whether it finished within
// `seconds`; a decoder that loops for ever is left spinning on its thread.
bool finishesWithin (double seconds, std::function<void()> work)
{
    // The promise is shared with the thread, so it stays valid if the wait times out and this
    // function returns first.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    // A detached thread is never joined, so whatever work captures must keep alive what it uses.
    std::thread ([done, work = std::move (work)] { work(); done->set_value(); }).detach();
    return finished.wait_for (std::chrono::duration<double> (seconds)) == std::future_status::ready;
}

// One way to make a file's format implausible, and the kind of file it applies to.
struct Damage
{
    const char* what;
    Kind kind;
    std::function<void (const juce::File&)> apply;
};

const std::vector<Damage>& implausibleFormats()
{
    // Offsets count from each chunk's four-letter tag, then its 4-byte size. They reach the AIFF
    // channel count at +8, the WAV channel count at +10 and the WAV sample rate at +12. FLAC's
    // field is 20 bits, which still holds 655,350.
    static const std::vector<Damage> cases {
        { "AIFF of 16,386 channels", Kind::aiff,
          [] (const juce::File& f) { ASSERT_TRUE (test::overwriteBigEndian16 (f, test::offsetOf (f, "COMM") + 8, 16386)); } },
        { "WAV of 16 channels", Kind::wav,
          [] (const juce::File& f) { ASSERT_TRUE (test::overwriteLittleEndian16 (f, test::offsetOf (f, "fmt ") + 10, 16)); } },
        { "WAV at 1 MHz", Kind::wav,
          [] (const juce::File& f) { ASSERT_TRUE (test::overwriteLittleEndian32 (f, test::offsetOf (f, "fmt ") + 12, 1000000)); } },
        { "WAV at 4 kHz", Kind::wav,
          [] (const juce::File& f) { ASSERT_TRUE (test::overwriteLittleEndian32 (f, test::offsetOf (f, "fmt ") + 12, 4000)); } },
        { "FLAC at 655,350 Hz", Kind::flac, [] (const juce::File& f) { setFlacSampleRate (f, 655350); } },
    };
    return cases;
}

TEST (DamagedHeader, FormatsNoMusicHasAreNotPlayableAndGiveNoWaveform)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& damage : implausibleFormats())
    {
        SCOPED_TRACE (damage.what);
        test::TempFolder temp;
        const auto file = makeFile (temp, damage.kind);
        // The undamaged file must open first, so the null reader after damage comes from the
        // damage alone.
        ASSERT_NE (createAudioReader (formats, file), nullptr);
        damage.apply (file);

        EXPECT_EQ (createAudioReader (formats, file), nullptr);

        // The waveform runs on a thread of its own: a decoder that believed
        // 16,386 channels used to spin there for ever.
        auto waveform = std::make_shared<Waveform>();
        // The waveform and a format manager of its own are held by shared_ptr and captured by
        // value, so they outlive this test if the thread never returns.
        auto manager = std::make_shared<juce::AudioFormatManager>();
        manager->registerBasicFormats();
        ASSERT_TRUE (finishesWithin (20.0, [waveform, manager, file]
                                     { *waveform = computeWaveform (*manager, file, [] { return false; }); }));
        // The damaged file must yield no waveform data.
        EXPECT_TRUE (waveform->isEmpty());
    }
}

struct LengthDamage
{
    const char* what;
    Kind kind;
    std::function<void (const juce::File&)> apply;
    int slack; // frames the claim may keep beyond the real end: a PCM file's header bytes, read as frames
};

TEST (DamagedHeader, ClaimedLengthsBeyondTheFileStopAtTheRealEnd)
{
    // 0x7ffffff0 bytes is just under 2 GB, and the AIFF frame count 0x1ffffff0 at 4 bytes per
    // stereo 16-bit frame is the same amount. The FLAC claim is 1000 × 3600 × 44100 =
    // 158,760,000,000 samples, beyond 32 bits, so the top nibble is used too. The uint64 cast on
    // the first factor keeps the product from overflowing int.
    const LengthDamage cases[] = {
        { "WAV whose data chunk claims 2 GB", Kind::wav,
          [] (const juce::File& f) { ASSERT_TRUE (test::overwriteLittleEndian32 (f, test::offsetOf (f, "data") + 4, 0x7ffffff0)); },
          64 },
        { "AIFF whose frame count and sound chunk claim 2 GB", Kind::aiff,
          [] (const juce::File& f)
          {
              ASSERT_TRUE (test::overwriteBigEndian32 (f, test::offsetOf (f, "COMM") + 10, 0x1ffffff0));
              ASSERT_TRUE (test::overwriteBigEndian32 (f, test::offsetOf (f, "SSND") + 4, 0x7ffffff0));
          },
          64 },
        { "FLAC whose total claims 1,000 hours", Kind::flac,
          [] (const juce::File& f) { setFlacTotalSamples (f, (juce::uint64) 1000 * 3600 * 44100); }, 0 },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto source = tones();

    for (const auto& damage : cases)
    {
        SCOPED_TRACE (damage.what);
        test::TempFolder temp;
        const auto file = makeFile (temp, damage.kind);
        damage.apply (file);

        auto reader = createAudioReader (formats, file);
        ASSERT_NE (reader, nullptr);
        // The reported length may neither fall short of the second that was written nor exceed it
        // by more than slack.
        EXPECT_GE (reader->lengthInSamples, frames);
        EXPECT_LE (reader->lengthInSamples, frames + damage.slack);

        // What is there plays as it was written, and nothing follows it.
        juce::AudioBuffer<float> tail (2, 1000);
        // Reads the last 1000 real frames into both channels; exact equality relies on the 16-bit
        // quantisation in tones.
        reader->read (&tail, 0, 1000, frames - 1000, true, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (tail.getSample (c, i), source.getSample (c, frames - 1000 + i)) << "frame " << i;
    }
}
} // namespace
} // namespace zelvo
