#include "playback/SpeedProcessor.h"

#include <cmath>
#include <cstring>

namespace zelvo
{
namespace
{
    constexpr int inputFrames = 32768;
    constexpr int inputHistory = SincResampler::historyFrames;
    constexpr int sourceReadFrames = 1024;

    constexpr int resampledFrames = 65536;
    // What stays behind readPos when the buffer is compacted: more than any
    // stretcher latency, which is how far leaving keylock rewinds.
    constexpr int resampledHistory = 16384;
    constexpr int resampleChunk = 256;

    // Longer device blocks are rendered in pieces of this size, which keeps
    // every look-ahead (a block, its input at 4x speed and the stretcher's
    // priming) inside the resample buffer next to its history.
    constexpr int maxBlockFrames = 2048;

    // Speeds within a millionth of 1 play unstretched. Speeds are stored with
    // six decimals, and 1 - 0.999999 comes out a hair above 1e-6 in binary,
    // hence the allowance for rounding.
    constexpr double unstretchedTolerance = 1.0e-6 + 1.0e-12;

    // Input frames per output frame beyond this (a 384 kHz file on an 8 kHz
    // device at 4x) would not fit the input buffer; nothing plausible gets near.
    constexpr double maxResampleRatio = 96.0;

    void moveFramesDown (juce::AudioBuffer<float>& buffer, int from, int count)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            float* data = buffer.getWritePointer (ch);
            std::memmove (data, data + from, (size_t) count * sizeof (float));
        }
    }
} // namespace

SpeedProcessor::SpeedProcessor()
    : input (2, inputHistory + inputFrames),
      resampled (2, resampledFrames),
      blend (2, 1024),
      spareChannel (1, 1024)
{
    stretch.configure (2, deviceRate, maxBlockFrames);
    restartAt (0);
}

void SpeedProcessor::prepare (double newDeviceSampleRate, int blockSize)
{
    if (newDeviceSampleRate > 0.0 && std::isfinite (newDeviceSampleRate))
        deviceRate = newDeviceSampleRate;

    stretch.configure (2, deviceRate, maxBlockFrames);

    const int blendFrames = 2 * juce::jmax (blockSize, 512);
    if (blend.getNumSamples() != blendFrames)
    {
        blend.setSize (2, blendFrames);
        spareChannel.setSize (1, blendFrames);
    }

    restartAt ((juce::int64) playheadSamples.load());
}

void SpeedProcessor::setSource (juce::PositionableAudioSource* newSource, double newFileSampleRate)
{
    source = newSource;
    fileRate = newFileSampleRate > 0.0 && std::isfinite (newFileSampleRate) ? newFileSampleRate : 44100.0;
}

void SpeedProcessor::seek (juce::int64 fileSample)
{
    restartAt (juce::jmax ((juce::int64) 0, fileSample));
}

void SpeedProcessor::setSpeed (double newSpeed)
{
    if (! std::isnan (newSpeed))
        speedFactor.store (juce::jlimit (minSpeed, maxSpeed, newSpeed));
}

void SpeedProcessor::restartAt (juce::int64 fileSample)
{
    if (source != nullptr)
        source->setNextReadPosition (fileSample);

    input.clear (0, inputHistory);
    inputPos = inputEnd = inputHistory;
    readPos = writePos = 0;
    fraction = 0.0;
    resampler.reset();
    stretch.reset();
    needsOutputSeek = (stretchActive == 1);
    playheadSamples.store ((double) fileSample);
}

void SpeedProcessor::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const int channels = buffer.getNumChannels();
    if (channels == 0 || numSamples <= 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    ensureBlendSize (juce::jmin (numSamples, maxBlockFrames));

    for (int done = 0; done < numSamples;)
    {
        const int n = juce::jmin (maxBlockFrames, numSamples - done);
        float* out[2] = { buffer.getWritePointer (0, startSample + done),
                          channels > 1 ? buffer.getWritePointer (1, startSample + done)
                                       : spareChannel.getWritePointer (0) };
        renderBlock (out, n);
        done += n;
    }

    for (int ch = 2; ch < channels; ++ch)
        buffer.clear (ch, startSample, numSamples);
}

void SpeedProcessor::ensureBlendSize (int frames)
{
    // Only a device block longer than prepare() was told about gets here.
    if (blend.getNumSamples() < frames)
    {
        blend.setSize (2, 2 * frames);
        spareChannel.setSize (1, 2 * frames);
    }
}

void SpeedProcessor::renderBlock (float* const* out, int n)
{
    const double s = speedFactor.load();
    const bool lock = keylock.load();
    const double ratio = fileRate / deviceRate;
    const bool stretchNow = lock && std::abs (s - 1.0) > unstretchedTolerance;
    const double r = juce::jmin (maxResampleRatio, lock ? ratio : ratio * s);
    const bool wasStretching = stretchActive == 1;

    if (stretchNow == wasStretching)
    {
        if (stretchNow)
        {
            stretch.setSpeed (s);

            if (needsOutputSeek)
            {
                const int seekLength = stretch.outputSeekLength (s);
                resampleAhead (seekLength + 2, r);
                primeStretcher (seekLength);
                needsOutputSeek = false;
            }

            const double x = n * s + fraction;
            const int c = (int) x;
            fraction = x - c;
            resampleAhead ((int) std::ceil (n * s) + 2, r);
            stretchFromReadPos (c, out, n);
        }
        else
        {
            resampleAhead (n, r);
            copyResampled (out, n);
            readPos += n;
        }
    }
    else if (stretchNow)
    {
        // Direct to stretched: the old sound is the direct audio at readPos;
        // the stretcher is primed there so the new sound starts at the same place.
        stretch.setSpeed (s);
        const int seekLength = stretch.outputSeekLength (s);
        resampleAhead (n + (int) std::ceil (n * s) + seekLength + 2, r);

        float* old[2] = { blend.getWritePointer (0), blend.getWritePointer (1) };
        copyResampled (old, n);
        primeStretcher (seekLength);

        const double x = n * s;
        const int c = (int) x;
        fraction = x - c;
        stretchFromReadPos (c, out, n);
        crossFadeFromBlend (out, n);
    }
    else
    {
        // Stretched to direct: the stretcher's next output, run out at speed 1,
        // is the old sound; direct playback resumes where the listener is,
        // which lies the stretcher's latency behind the read position. That
        // latency is the one of the audio it holds, produced at the old speed:
        // rewinding by its speed-1 value instead would start the direct sound
        // (speed - 1) x its output latency away from the listener, and the two
        // sounds would partly cancel in the cross-fade.
        resampleAhead (n + 2, r);

        float* old[2] = { blend.getWritePointer (0), blend.getWritePointer (1) };
        const int rewind = stretch.outputSeekLength (stretch.speed());
        stretch.setSpeed (1.0);
        const int available = juce::jmin (n, resampledAhead());
        const float* in[2] = { resampled.getReadPointer (0, readPos), resampled.getReadPointer (1, readPos) };
        stretch.process (in, available, old, n);

        readPos = juce::jmax (0, readPos - rewind);
        resampleAhead (n, r);
        copyResampled (out, n);
        readPos += n;
        crossFadeFromBlend (out, n);
    }

    stretchActive = stretchNow ? 1 : 0;
    if (stretchNow != wasStretching)
        needsOutputSeek = false;

    playheadSamples.store (playheadSamples.load() + n * ratio * s);
}

void SpeedProcessor::primeStretcher (int frames)
{
    const int available = juce::jmin (frames, resampledAhead());
    const float* in[2] = { resampled.getReadPointer (0, readPos), resampled.getReadPointer (1, readPos) };
    stretch.outputSeek (in, available);
    readPos += available;
}

void SpeedProcessor::stretchFromReadPos (int inputFrames, float* const* destination, int n)
{
    const int available = juce::jmin (inputFrames, resampledAhead());
    const float* in[2] = { resampled.getReadPointer (0, readPos), resampled.getReadPointer (1, readPos) };
    stretch.process (in, available, destination, n);
    readPos += available;
}

void SpeedProcessor::copyResampled (float* const* destination, int n)
{
    const int available = juce::jlimit (0, n, resampledAhead());

    for (int ch = 0; ch < 2; ++ch)
    {
        juce::FloatVectorOperations::copy (destination[ch], resampled.getReadPointer (ch, readPos), available);
        juce::FloatVectorOperations::clear (destination[ch] + available, n - available);
    }
}

void SpeedProcessor::crossFadeFromBlend (float* const* out, int n)
{
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* old = blend.getReadPointer (ch);
        float* now = out[ch];

        for (int i = 0; i < n; ++i)
        {
            const float w = (float) (i + 1) / (float) n;
            now[i] = (1.0f - w) * old[i] + w * now[i];
        }
    }
}

void SpeedProcessor::resampleAhead (int frames, double ratio)
{
    while (resampledAhead() < frames)
    {
        if (writePos + resampleChunk > resampledFrames)
        {
            if (readPos > resampledHistory)
            {
                const int shift = readPos - resampledHistory;
                moveFramesDown (resampled, shift, writePos - shift);
                readPos -= shift;
                writePos -= shift;
            }

            if (writePos + resampleChunk > resampledFrames)
                return;
        }

        fillInput (SincResampler::framesNeeded (ratio, resampleChunk));

        const float* in[2] = { input.getReadPointer (0, inputPos), input.getReadPointer (1, inputPos) };
        float* out[2] = { resampled.getWritePointer (0, writePos), resampled.getWritePointer (1, writePos) };
        inputPos += resampler.process (ratio, in, out, resampleChunk);
        writePos += resampleChunk;
    }
}

void SpeedProcessor::fillInput (int frames)
{
    const int capacity = input.getNumSamples();

    while (inputEnd - inputPos < frames)
    {
        if (inputEnd + sourceReadFrames > capacity && inputPos > inputHistory)
        {
            const int shift = inputPos - inputHistory;
            moveFramesDown (input, shift, inputEnd - shift);
            inputPos -= shift;
            inputEnd -= shift;
        }

        const int count = juce::jmin (capacity - inputEnd, sourceReadFrames);
        if (count <= 0)
            return;

        if (source != nullptr)
            source->getNextAudioBlock (juce::AudioSourceChannelInfo (&input, inputEnd, count));
        else
            input.clear (inputEnd, count);

        inputEnd += count;
    }
}
} // namespace zelvo
