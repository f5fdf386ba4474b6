/*
 * Builds an in-memory disc from audio files. The constructor appends each file in order; append
 * decodes an accepted file to interleaved 16-bit stereo, pads it with silence to whole sectors and
 * records a track at the sector where it starts. leadOut is the image's total sector count.
 * readAudio copies sectors out of the image and gives silence for any part outside it.
 */
#include "cd/FileDiscSource.h"

#include "decode/AudioReaderFactory.h"
#include "metadata/Tags.h"
#include <cmath>
#include <cstring>

namespace zelvo
{
namespace
{
constexpr double cdRate = 44100.0;
// Ten hours of audio is far beyond any disc; a longer file is not a track.
constexpr juce::int64 longestTrackFrames = (juce::int64) cdRate * 3600 * 10;
constexpr int blockFrames = 65536;
} // namespace

FileDiscSource::FileDiscSource (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        append (file);
    const int count = (int) toc.tracks.size();
    // Tracks are numbered from 1; with no accepted files both numbers are 0 and the table is
    // empty.
    toc.firstTrack = count > 0 ? 1 : 0;
    toc.lastTrack = count;
    toc.leadOut = (int) (image.size() / (size_t) samplesPerSector);
}

juce::Array<juce::File> FileDiscSource::filesOfFolder (const juce::File& folder)
{
    juce::Array<juce::File> result;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (isSupportedAudioFile (file))
            result.add (file);
    // Sorting by full path fixes the track order, whatever order the listing returns.
    std::sort (result.begin(), result.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName() < b.getFullPathName(); });
    return result;
}

int16_t FileDiscSource::toSample16 (float x) noexcept
{
    // Under the default rounding mode, 1.5 / 32768 scales to 1.5 and becomes 2, while 1.0 scales
    // to 32768 and is clamped to 32767.
    const double scaled = std::nearbyint ((double) x * 32768.0); // default rounding: half to even
    return (int16_t) juce::jlimit (-32768.0, 32767.0, scaled);
}

void FileDiscSource::append (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto reader = createAudioReader (formats, file);
    // Rejected files add no track, so track numbers stay consecutive over the accepted ones.
    if (reader == nullptr || std::abs (reader->sampleRate - cdRate) > 1.0
        || reader->numChannels < 1 || reader->lengthInSamples <= 0 || reader->lengthInSamples > longestTrackFrames)
        return;

    const auto frames = reader->lengthInSamples;
    // Rounds up: 1000 frames take 2 sectors (1176 frames), and the last 176 frames stay zero from
    // the resize.
    const auto sectors = (frames + DiscSource::framesPerSector - 1) / DiscSource::framesPerSector;
    const auto startSector = image.size() / (size_t) samplesPerSector;
    const auto firstSample = image.size();
    image.resize (firstSample + (size_t) sectors * samplesPerSector, 0);

    const bool mono = reader->numChannels == 1;
    juce::AudioBuffer<float> block ((int) juce::jmin (2u, reader->numChannels), blockFrames);
    for (juce::int64 done = 0; done < frames;)
    {
        const int n = (int) juce::jmin ((juce::int64) blockFrames, frames - done);
        // Cleared so any part the reader does not fill is silence.
        block.clear();
        reader->read (&block, 0, n, done, true, ! mono);
        const float* left = block.getReadPointer (0);
        // A mono file reads only channel 0, and the same samples go to both left and right.
        const float* right = block.getReadPointer (mono ? 0 : 1);
        // done is in frames, and each frame is two interleaved samples.
        auto* out = image.data() + firstSample + (size_t) done * 2;
        for (int i = 0; i < n; ++i)
        {
            out[2 * i] = toSample16 (left[i]);
            out[2 * i + 1] = toSample16 (right[i]);
        }
        done += n;
    }

    DiscToc::Track track;
    track.number = (int) toc.tracks.size() + 1;
    track.start = (int) startSector;
    track.audio = true;
    toc.tracks.push_back (track);
}

// The stop check goes unused, since reading from memory does not block.
int FileDiscSource::readAudio (int firstSector, int count, int16_t* samples, const StopCheck&)
{
    if (count <= 0)
        return 0;
    std::memset (samples, 0, (size_t) count * samplesPerSector * sizeof (int16_t));
    const auto totalSectors = (juce::int64) (image.size() / (size_t) samplesPerSector);
    // Clamping handles requests that overhang the image: with 100 sectors, first -2 and count 5
    // copy sectors 0–2 into output sectors 2–4, and the rest stays silent.
    const auto from = juce::jlimit ((juce::int64) 0, totalSectors, (juce::int64) firstSector);
    const auto to = juce::jlimit ((juce::int64) 0, totalSectors, (juce::int64) firstSector + count);
    if (to > from)
        std::memcpy (samples + (from - firstSector) * samplesPerSector,
                     image.data() + from * samplesPerSector,
                     (size_t) (to - from) * samplesPerSector * sizeof (int16_t));
    // Always 0: a memory image has no unreadable sectors.
    return 0;
}
} // namespace zelvo
