#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <vector>

namespace zelvo
{
class Database;

/** The playing song's outline for the seek bar: per bin of the song's
    duration, the loudest sample and the RMS level, both scaled so that 255 is
    full scale. Both vectors empty means "no waveform". */
struct Waveform
{
    static constexpr int numBins = 1800;
    static constexpr size_t storedSize = 2 * (size_t) numBins;

    std::vector<juce::uint8> peak;
    std::vector<juce::uint8> rms;
    // How long the song really is, when it was just decoded to make this
    // outline (0 for one read from the cache): its stream may end before its
    // header says.
    double decodedSeconds = 0.0;

    bool isEmpty() const noexcept { return peak.empty() && rms.empty(); }

    /** The stored form: the peak bytes followed by the RMS bytes. */
    juce::MemoryBlock toBlob() const;

    /** Reads the stored form; anything but exactly `storedSize` bytes gives an
        empty waveform. */
    static Waveform fromBlob (const juce::MemoryBlock& blob);
};

/** Decodes `file` once from start to end and bins it. `shouldStop` is asked
    before every block of 65536 frames; when it says yes, or the file cannot be
    decoded, the result is empty. */
Waveform computeWaveform (juce::AudioFormatManager& formatManager, const juce::File& file,
                          const std::function<bool()>& shouldStop);

/** The cached waveform of a song, if one was made from the file as it was at
    `fileMtime`; empty otherwise (also when the cached blob is damaged). */
Waveform loadWaveform (Database& db, juce::int64 songId, juce::int64 fileMtime);

/** Caches a waveform for a song, replacing any older one. */
void storeWaveform (Database& db, juce::int64 songId, juce::int64 fileMtime, const Waveform& waveform);
} // namespace zelvo
