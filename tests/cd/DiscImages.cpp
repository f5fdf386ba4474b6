/*
 * Writes disc images for tests. A shared raw disc.bin gets pregap silence, audio samples in either
 * byte order, and data sectors filled with one byte. A cue sheet or a cdrdao TOC with CD-Text is
 * then written to point at that bin. The file also makes deterministic sector-sized audio and
 * writes 16-bit stereo WAV files.
 */
#include "cd/DiscImages.h"

#include "cd/DiscSource.h"
#include <juce_audio_formats/juce_audio_formats.h>

namespace zelvo::test
{
namespace
{
// Minutes, seconds and frames at 75 sectors per second; for example, 4650 gives 01:02:00.
juce::String msf (int sector)
{
    return juce::String (sector / (75 * 60)).paddedLeft ('0', 2) + ":" + juce::String ((sector / 75) % 60).paddedLeft ('0', 2)
         + ":" + juce::String (sector % 75).paddedLeft ('0', 2);
}

// Returns each track's first sector in the bin.
std::vector<int> writeBin (const juce::File& bin, const std::vector<ImageTrack>& tracks, bool bigEndian)
{
    // Each start is the sector after the track's pregap, which is the sector that INDEX 01 points
    // to.
    std::vector<int> starts;
    // The old file is deleted first, because FileOutputStream writes after existing contents.
    bin.deleteFile();
    juce::FileOutputStream out (bin);
    int sector = 0;
    for (const auto& track : tracks)
    {
        std::vector<char> silence ((size_t) track.pregapSectors * DiscSource::bytesPerSector, 0);
        if (! silence.empty())
            out.write (silence.data(), silence.size());
        sector += track.pregapSectors;
        starts.push_back (sector);
        if (track.audio.empty())
        {
            std::vector<char> data ((size_t) track.dataSectors * DiscSource::bytesPerSector, 0x5a);
            out.write (data.data(), data.size());
            sector += track.dataSectors;
            continue;
        }
        for (const auto sample : track.audio)
        {
            // The sample's bits are kept as an unsigned 16-bit value and written in the requested
            // byte order.
            const auto value = (uint16_t) sample;
            if (bigEndian)
                out.writeShortBigEndian ((short) value);
            else
                out.writeShort ((short) value);
        }
        // Dividing by samplesPerSector drops any partial sector, so the audio should fill whole
        // sectors, as sectorAudio's does.
        sector += (int) (track.audio.size() / DiscSource::samplesPerSector);
    }
    out.flush();
    return starts;
}

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
} // namespace

std::vector<int16_t> sectorAudio (int sectors, int seed)
{
    // The size is whole sectors of interleaved samples, so a track is always a whole number of
    // sectors.
    std::vector<int16_t> audio ((size_t) sectors * DiscSource::samplesPerSector);
    // The starting state depends on the seed, so each seed gives different audio.
    uint32_t state = 0x9e3779b9u * (uint32_t) (seed + 1);
    for (size_t i = 0; i < audio.size(); ++i)
    {
        // Each step is a linear congruential update that wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // i / 2 is the frame index, so both channels follow the same tone, with a pitch that
        // depends on the seed.
        const double tone = std::sin ((double) (i / 2) * (0.01 + 0.003 * seed)) * 20000.0;
        // The top 16 bits of the state divided by 8 add noise between -4096 and 4095; the sum is
        // clamped to the 16-bit range.
        audio[i] = (int16_t) juce::jlimit (-32768.0, 32767.0, tone + (double) (int16_t) (state >> 16) / 8.0);
    }
    return audio;
}

juce::File writeBinCue (const juce::File& folder, const std::vector<ImageTrack>& tracks)
{
    const auto starts = writeBin (folder.getChildFile ("disc.bin"), tracks, false);
    juce::String cue = "FILE \"disc.bin\" BINARY\n";
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        // A track without audio is written as a MODE1/2352 data track.
        cue << "  TRACK " << juce::String ((int) i + 1).paddedLeft ('0', 2) << (tracks[i].audio.empty() ? " MODE1/2352\n" : " AUDIO\n");
        if (tracks[i].pregapSectors > 0)
            cue << "    INDEX 00 " << msf (starts[i] - tracks[i].pregapSectors) << "\n";
        cue << "    INDEX 01 " << msf (starts[i]) << "\n";
    }
    const auto sheet = folder.getChildFile ("disc.cue");
    // Lines end in "\n" and no byte-order mark is written.
    sheet.replaceWithText (cue, false, false, "\n");
    return sheet;
}

juce::File writeCdrdaoToc (const juce::File& folder, const std::vector<ImageTrack>& tracks,
                           const juce::String& albumTitle, const juce::String& albumPerformer)
{
    // cdrdao takes raw audio as big-endian samples.
    const auto starts = writeBin (folder.getChildFile ("disc.bin"), tracks, true);
    // libcdio reads the language map only when it stands on one line.
    juce::String toc = "CD_DA\n\nCD_TEXT {\n  LANGUAGE_MAP { 0 : EN }\n  LANGUAGE 0 {\n";
    // The album's CD-Text comes first, in language 0.
    toc << "    TITLE " << quoted (albumTitle) << "\n    PERFORMER " << quoted (albumPerformer) << "\n  }\n}\n";
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& track = tracks[i];
        // The length is in whole sectors, the same count writeBin used to advance its start
        // positions.
        const int sectors = (int) (track.audio.size() / DiscSource::samplesPerSector);
        toc << "\nTRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n";
        toc << "    TITLE " << quoted (track.title) << "\n    PERFORMER " << quoted (track.performer) << "\n  }\n}\n";
        // libcdio looks for a cdrdao sheet's files from the working folder.
        toc << "FILE \"" << folder.getChildFile ("disc.bin").getFullPathName() << "\" " << msf (starts[i]) << " " << msf (sectors) << "\n";
    }
    // The TOC sheet is written with "\n" line endings.
    const auto sheet = folder.getChildFile ("disc.toc");
    sheet.replaceWithText (toc, false, false, "\n");
    return sheet;
}

bool writeCdWav (const juce::File& file, const std::vector<int16_t>& frames)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (stream->failedToOpen())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // The stream is released only after the writer exists, since on success the writer takes
    // ownership; on failure the unique_ptr still deletes it.
    stream.release();
    const int count = (int) (frames.size() / 2);
    std::vector<int> left ((size_t) count), right ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // Each 16-bit sample is moved into the top half of a 32-bit int, through an unsigned cast,
        // for the 16-bit integer writer.
        left[(size_t) i] = (int) ((uint32_t) (int32_t) frames[2 * (size_t) i] << 16);
        right[(size_t) i] = (int) ((uint32_t) (int32_t) frames[2 * (size_t) i + 1] << 16);
    }
    // The channel list ends with a null pointer.
    const int* channels[] = { left.data(), right.data(), nullptr };
    return writer->write (channels, count);
}
} // namespace zelvo::test
