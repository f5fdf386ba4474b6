/*
 * Builds the table of file formats the decoder tests run over, and makes each case's file. A
 * case's file comes from ffmpeg options, an external encoder command, the flac tool or one of the
 * writer functions here, and `makeFormatFile` picks among these in a fixed order. The table is
 * built once on the first call to `formatCases` and returned by reference. The file also gives the
 * DSD writers a chirp signal as a function of time, with a helper that hands it and the fixed
 * sample count to a chosen writer.
 */
#include "FormatCases.h"

#include "support/ApeWriter.h"
#include "support/ShortenWriter.h"
#include "support/TakWriter.h"

#include <cmath>

namespace zelvo::test
{
namespace
{
// Wraps the support writers in the file-and-PCM form that the table's `writer` field is given.
bool writeApeSong (const juce::File& file, const Pcm16& pcm) { return writeApe (file, pcm); }
bool writeShortenSong (const juce::File& file, const Pcm16& pcm) { return writeShorten (file, pcm); }
bool writeStreamedShorten (const juce::File& file, const Pcm16& pcm)
{
    // Written with the header size marked unknown, so a reader has to count the stream itself.
    return writeShorten (file, pcm, ShortenHeaderSize::unknown);
}
// Writes a plain Shorten file, reads it back, puts an ID3v2 tag in front of it and replaces the
// file; any failed step returns false.
bool writeShortenBehindId3 (const juce::File& file, const Pcm16& pcm)
{
    juce::MemoryBlock stream;
    if (! writeShorten (file, pcm) || ! file.loadFileAsData (stream))
        return false;
    // A tag built from "Tagged" and five empty values; the Shorten stream follows it unchanged.
    auto bytes = id3v2Tag ("Tagged", {}, {}, {}, {}, {});
    bytes.append (stream.getData(), stream.getSize());
    return file.replaceWithData (bytes.getData(), bytes.getSize());
}
// Its stream info repeated every fourth frame, as an encoder may; the last
// frame is short.
bool writeTakSong (const juce::File& file, const Pcm16& pcm)
{
    TakContent content;
    content.sampleRate = pcm.sampleRate;
    content.infoEvery = 4;
    // One row per channel, sized to the PCM's frame count.
    content.audio.setSize (pcm.channels, (int) pcm.frames());
    for (int i = 0; i < content.audio.getNumSamples(); ++i)
        for (int ch = 0; ch < pcm.channels; ++ch)
            content.audio.setSample (ch, i, pcm.interleaved[(size_t) (i * pcm.channels + ch)] / 32768.0f);
    return writeTak (file, content);
}
} // namespace

const std::vector<FormatCase>& formatCases()
{
    // Fields are, in order: label, file name, ffmpeg options, reader name, lossless, minimum and
    // maximum lag, extra frames allowed and seek tolerance. Optional trailing fields give the
    // codec's own rate, flac-tool use, an external encoder command and a writer. Cases with no
    // options take their file from the flac tool, an encoder or a writer instead.
    static const std::vector<FormatCase> cases {
        { "wav", "song.wav", { "-c:a", "pcm_s16le" }, "WAV file", true, 0, 0, 0, 0.0f },
        { "aif", "song.aif", { "-c:a", "pcm_s16be", "-f", "aiff" }, "AIFF file", true, 0, 0, 0, 0.0f },
        { "aiff", "song.aiff", { "-c:a", "pcm_s16be", "-f", "aiff" }, "AIFF file", true, 0, 0, 0, 0.0f },
        { "flac", "song.flac", { "-c:a", "flac" }, "FLAC file", true, 0, 0, 0, 0.0f },
        { "ogg", "song.ogg", { "-c:a", "libvorbis", "-q:a", "6" }, "Ogg-Vorbis file", false, 0, 0, 0, 0.0f },
        { "mp3", "song.mp3", { "-c:a", "libmp3lame", "-b:a", "256k" }, "MP3", false, 0, 0, 0, 1e-6f },
        { "m4a", "song.m4a", { "-c:a", "aac", "-b:a", "256k" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
        { "m4aAlac", "lossless.m4a", { "-c:a", "alac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "alac", "song.alac", { "-c:a", "alac", "-f", "mp4" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "mp4", "song.mp4", { "-c:a", "aac", "-b:a", "256k" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
        // Raw ADTS carries no gapless information: the encoder's priming frame
        // and the padding of the last frame are part of the stream.
        { "aac", "song.aac", { "-c:a", "aac", "-b:a", "256k", "-f", "adts" }, "FFmpeg", false, 1024, 1024, 3072, 1e-4f },
        // The WMA encoder's delay is whatever the codec makes of it; the time
        // stamps place the first frame it gives out.
        { "wma", "song.wma", { "-c:a", "wmav2", "-b:a", "192k" }, "FFmpeg", false, 0, 4096, 6144, 1e-4f },
        { "opus", "song.opus", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
        { "oggOpus", "opus.ogg", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
        { "wavpack", "song.wv", { "-c:a", "wavpack" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "tta", "song.tta", { "-c:a", "tta" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "m4b", "song.m4b", { "-c:a", "aac", "-b:a", "256k", "-f", "ipod" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
        { "m4r", "song.m4r", { "-c:a", "aac", "-b:a", "256k", "-f", "ipod" }, "FFmpeg", false, 0, 0, 0, 1e-4f },
        { "aifcAlaw", "alaw.aifc", { "-c:a", "pcm_alaw", "-f", "aiff" }, "FFmpeg", false, 0, 0, 0, 0.0f },
        { "wavMulaw", "mulaw.wav", { "-c:a", "pcm_mulaw" }, "FFmpeg", false, 0, 0, 0, 0.0f },
        { "rf64", "rf64.wav", { "-c:a", "pcm_s16le", "-rf64", "always" }, "WAV file", true, 0, 0, 0, 0.0f },
        { "mka", "song.mka", { "-c:a", "flac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "ac3", "song.ac3", { "-c:a", "ac3", "-b:a", "448k" }, "FFmpeg", false, 0, 4096, 6144, 1e-4f },
        { "eac3", "song.eac3", { "-c:a", "eac3", "-b:a", "448k" }, "FFmpeg", false, 0, 4096, 6144, 1e-4f },
        { "oga", "song.oga", { "-c:a", "flac" }, "Ogg FLAC", true, 0, 0, 0, 0.0f },
        { "oggFlac", "flac.ogg", { "-c:a", "flac" }, "Ogg FLAC", true, 0, 0, 0, 0.0f },
        { "ogaFlacTool", "flactool.oga", {}, "Ogg FLAC", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, true },
        { "ogaVorbis", "vorbis.oga", { "-c:a", "libvorbis", "-q:a", "6" }, "Ogg-Vorbis file", false, 0, 0, 0, 0.0f },
        { "ogaOpus", "opus.oga", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
        { "spx", "song.spx", { "-c:a", "libspeex", "-ar", "32000" }, "FFmpeg", false, 0, 0, 0, 1e-3f, 32000 },
        { "webmOpus", "opus.webm", { "-c:a", "libopus", "-b:a", "192k" }, "FFmpeg", false, 0, 0, 0, 1e-4f, 48000 },
        // WebM keeps no count of Vorbis's encoder delay: the decoded stream
        // starts with it and ends with the last block's padding.
        { "webmVorbis", "vorbis.webm", { "-c:a", "libvorbis", "-q:a", "6" }, "FFmpeg", false, 0, 2048, 4096, 0.0f },
        // Containers that hold a picture stream besides the sound play the sound.
        { "mp4Video", "video.mp4", { "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=4", "-map", "0:a", "-map", "1:v",
                                     "-c:v", "mpeg4", "-c:a", "alac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "mkvVideo", "video.mkv", { "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=4", "-map", "1:v", "-map", "0:a",
                                     "-c:v", "mpeg4", "-c:a", "flac" }, "FFmpeg", true, 0, 0, 0, 0.0f },
        { "mpc", "song.mpc", {}, "FFmpeg", false, 0, 0, 0, 1e-4f, DecoderFixtures::sampleRate, false,
          { "mpcenc", "--silent", "--overwrite", "--extreme" } },
        { "ape", "song.ape", {}, "FFmpeg", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, false, {}, writeApeSong },
        { "shn", "song.shn", {}, "FFmpeg", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, false, {}, writeShortenSong },
        // A stored header written while streaming counts nothing: the stream is counted.
        { "shnStreamed", "streamed.shn", {}, "FFmpeg", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, false, {},
          writeStreamedShorten },
        { "shnId3", "id3.shn", {}, "FFmpeg", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, false, {}, writeShortenBehindId3 },
        { "tak", "song.tak", {}, "FFmpeg", true, 0, 0, 0, 0.0f, DecoderFixtures::sampleRate, false, {}, writeTakSong },
    };
    return cases;
}

// The choice runs in a fixed order: the flac tool, then a writer, then ffmpeg when no encoder is
// named, otherwise the named encoder. That order sends "mpc" to its encoder and "ape" to its
// writer.
juce::File makeFormatFile (const FormatCase& c)
{
    auto& fixtures = DecoderFixtures::get();
    return c.flacTool        ? fixtures.encodeOggFlacWithFlacTool (c.fileName)
         : c.writer          ? fixtures.write (c.fileName, c.writer)
         : c.encoder.empty() ? fixtures.encode (c.fileName, c.ffmpegOptions)
                             : fixtures.encodeWith (c.fileName, c.encoder);
}

double dsdChirps (int channel, double seconds)
{
    // Phase of a linear sweep from `from` Hz to `to` Hz over 4 s, so the instantaneous frequency
    // is `from + (to - from) * t / 4`. At t = 2 s the 100-to-5000 Hz chirp is at 2550 Hz; past 4 s
    // it keeps going beyond `to`.
    const auto chirp = [seconds] (double from, double to)
    {
        constexpr double duration = 4.0;
        return juce::MathConstants<double>::twoPi * (from * seconds + (to - from) * seconds * seconds / (2.0 * duration));
    };
    // Channel 0 is one rising chirp at 0.4. Every other channel sums a steady 523.25 Hz tone and a
    // falling 3000-to-200 Hz chirp, each at 0.2, so its peak stays at or below 0.4.
    if (channel == 0)
        return 0.4 * std::sin (chirp (100.0, 5000.0));
    return 0.2 * std::sin (juce::MathConstants<double>::twoPi * 523.25 * seconds) + 0.2 * std::sin (chirp (3000.0, 200.0));
}

// Fills a `DsdContent` with the chirp function and the fixed sample count, and returns whatever
// the given writer returns.
bool writeDsdChirps (const juce::File& file, bool (*write) (const juce::File&, const DsdContent&))
{
    DsdContent content;
    content.signal = dsdChirps;
    content.samplesPerChannel = dsdChirpSamples;
    return write (file, content);
}
} // namespace zelvo::test
