/*
 * Builds and inspects the audio fixtures the metadata tests use. Each AudioRecipe describes an
 * encoding. cachedFixture turns a recipe into a file: a generated sine tone goes through ffmpeg,
 * or through ffmpeg and then a separate encoder. The output is cached beside the test executable
 * under a name holding a hash of the full command. probeTags and probePictureCount read the files
 * back through ffprobe's JSON output, giving an independent view to compare with readTags. The
 * assertion helpers check embedded covers, tags read from files with damaged headers, and files
 * whose tag writes must be refused without changing a byte.
 */
#include "AudioFixtures.h"

#include "support/DamagedFiles.h"

#include "metadata/Tags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace zelvo::test
{
namespace
{
juce::StringArray tagArguments()
{
    // These values are what expectFixtureTags later checks: year 2003 from the date, and track 3
    // from "3/12". The disc number is written but never checked.
    return { "-metadata", juce::String ("title=") + fixtureTags::title,
             "-metadata", juce::String ("artist=") + fixtureTags::artist,
             "-metadata", juce::String ("album=") + fixtureTags::album,
             "-metadata", juce::String ("genre=") + fixtureTags::genre,
             "-metadata", "date=2003-05-01",
             "-metadata", "track=3/12",
             "-metadata", "disc=1/2" };
}

AudioRecipe recipe (const char* extension, juce::StringArray encoding, bool lossy, int channels, bool tagged = true)
{
    if (tagged)
        encoding.addArray (tagArguments());
    // The name is the extension without its dot, so ".flac" becomes "flac". With `tagged` false no
    // -metadata pairs are added, as for ADTS AAC and for musepack, which passes its own tag flags.
    return { juce::String (extension).substring (1), extension, encoding, lossy, channels };
}

juce::File cacheFolder()
{
    // Beside the test program: survives between the test processes of one
    // build and goes away with the build folder.
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getSiblingFile ("metadata-fixtures");
    folder.createDirectory();
    return folder;
}

juce::var probe (const juce::File& file)
{
    // A non-zero exit is recorded as a test failure, but whatever the output parses to is still
    // returned.
    const auto result = runCommand ({ "ffprobe", "-v", "error", "-print_format", "json",
                                      "-show_format", "-show_streams", file.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return juce::JSON::parse (result.output);
}

void addTags (juce::StringPairArray& tags, const juce::var& object)
{
    // Keys are lower-cased, so "TITLE" and "title" share one entry, and a later object's value
    // replaces an earlier one's.
    if (auto* properties = object.getProperty ("tags", {}).getDynamicObject())
        for (const auto& property : properties->getProperties())
            tags.set (property.name.toString().toLowerCase(), property.value.toString());
}

// Makes the output of `command` (which is followed by the output's name)
// once; concurrent test processes each write a private file and rename it
// into place, so a reader never sees half a file.
juce::File cachedCommandOutput (const juce::String& name, const juce::String& extension, juce::StringArray command)
{
    // Arguments are joined with a unit separator so that argument boundaries change the hash: {"a
    // b"} and {"a", "b"} get different keys. The output path is not yet in `command`, so the key
    // depends only on the inputs.
    const auto key = juce::String::toHexString (command.joinIntoString ("\x1f").hashCode64());
    const auto target = cacheFolder().getChildFile (name + "-" + key + extension);
    if (target.existsAsFile())
        return target;

    // The process id keeps the scratch names of concurrent test processes apart.
    const auto partial = cacheFolder().getChildFile (name + "-" + key + "-" + juce::String (::getpid()) + extension);
    command.add (partial.getFullPathName());

    const auto result = runCommand (command);
    EXPECT_EQ (result.exitCode, 0) << command.joinIntoString (" ") << "\n" << result.output;
    // The rename only happens after a successful run. On failure the returned target may not
    // exist, and the scratch file is deleted either way.
    if (result.exitCode == 0)
        std::rename (partial.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8());
    partial.deleteFile();
    return target;
}
} // namespace

juce::File cachedOutput (const juce::String& name, const juce::String& extension, const juce::StringArray& arguments)
{
    // The -y flag lets ffmpeg overwrite the scratch output without prompting.
    juce::StringArray command { "ffmpeg", "-hide_banner", "-loglevel", "error", "-y" };
    command.addArray (arguments);
    return cachedCommandOutput (name, extension, command);
}

::testing::AssertionResult coverIs (const juce::File& song, const juce::File& image)
{
    SongTags tags;
    // The picture must be visible both through the tags' flag and through readEmbeddedPicture, as
    // PNG, with bytes identical to the image file.
    if (! readTags (song, tags) || ! tags.hasPicture)
        return ::testing::AssertionFailure() << "the tags show no picture";
    const auto picture = readEmbeddedPicture (song);
    juce::MemoryBlock expected;
    if (! picture.has_value() || picture->mimeType != "image/png" || ! image.loadFileAsData (expected))
        return ::testing::AssertionFailure() << "no PNG picture is read";
    if (picture->data != expected)
        return ::testing::AssertionFailure() << "the picture differs from " << image.getFileName();
    return ::testing::AssertionSuccess();
}

void expectDamagedTags (const juce::File& good, const juce::File& scratch, const std::vector<HeaderDamage>& damages,
                        const std::function<void (const HeaderDamage&, const SongTags&)>& check)
{
    for (const auto& damage : damages)
    {
        // Every damage starts from a fresh copy of the good file, so damages never accumulate.
        ASSERT_TRUE (good.copyFileTo (scratch) && overwriteBytes (scratch, damage.offset, damage.written)) << damage.what;
        SongTags tags;
        EXPECT_EQ (readTags (scratch, tags), damage.isSong) << damage.what;
        EXPECT_EQ (tags.title, damage.title) << damage.what;
        if (check)
            check (damage, tags);
    }
}

::testing::AssertionResult refusesTagWrites (const juce::File& song, const juce::String& message)
{
    // The refusal message must match exactly. After that, a tag write, a picture write and a
    // picture removal must all fail, and the file must be unchanged.
    if (canWriteTags (song))
        return ::testing::AssertionFailure() << "the tags count as writable";
    if (cannotWriteTagsMessage (song) != message)
        return ::testing::AssertionFailure() << "the editor is told \"" << cannotWriteTagsMessage (song) << "\"";

    juce::MemoryBlock before, after;
    SongTags tags;
    if (! song.loadFileAsData (before) || ! readTags (song, tags))
        return ::testing::AssertionFailure() << "the song cannot be read";
    tags.title = "Changed";
    if (writeTags (song, tags))
        return ::testing::AssertionFailure() << "writing the tags succeeded";
    if (writeEmbeddedPicture (song, EmbeddedPicture { makeImage ("red", "png"), "image/png" }))
        return ::testing::AssertionFailure() << "writing a picture succeeded";
    if (writeEmbeddedPicture (song, std::nullopt))
        return ::testing::AssertionFailure() << "removing the picture succeeded";
    if (! song.loadFileAsData (after) || before != after)
        return ::testing::AssertionFailure() << "the file was changed";
    return ::testing::AssertionSuccess();
}

juce::StringArray toneInput (int channels, double seconds)
{
    // A 440 Hz sine at 44.1 kHz, with the channel count set by -ac on the output.
    return { "-f", "lavfi", "-i", "sine=frequency=440:duration=" + juce::String (seconds) + ":sample_rate=44100",
             "-ac", juce::String (channels) };
}

// The vector is built once on the first call. The local recipes above it are rebuilt on every call
// but used only that first time.
const std::vector<AudioRecipe>& standardRecipes()
{
    // Opus always runs at 48 kHz, whatever the input was.
    auto opus = recipe (".ogg", { "-c:a", "libopus" }, true, 2);
    // The name is set so its cache files are told apart from the Vorbis ".ogg" recipe's.
    opus.name = "opus";
    opus.sampleRate = 48000;

    auto opusFile = recipe (".opus", { "-c:a", "libopus" }, true, 2);
    opusFile.name = "opusfile";
    opusFile.sampleRate = 48000;
    auto aifcAlaw = recipe (".aifc", { "-c:a", "pcm_alaw", "-f", "aiff", "-write_id3v2", "1" }, true, 1);
    auto wavMulaw = recipe (".wav", { "-c:a", "pcm_mulaw" }, true, 2);
    wavMulaw.name = "wavmulaw";
    // Speex has narrow, wide and ultra-wide band modes: 8, 16 and 32 kHz.
    auto speex = recipe (".spx", { "-c:a", "libspeex", "-ar", "32000" }, true, 1);
    speex.sampleRate = 32000;
    auto musepack = recipe (".mpc", { "--silent", "--overwrite", "--standard",
                                      "--title", fixtureTags::title, "--artist", fixtureTags::artist,
                                      "--album", fixtureTags::album, "--genre", fixtureTags::genre,
                                      "--year", "2003", "--track", "3/12", "--tag", "Disc=1/2" },
                            true, 2, false);
    // Setting an encoder sends cachedFixture down its two-step path, and `tagged` is false because
    // mpcenc gets its tags from the flags above.
    musepack.encoder = { "mpcenc" };

    static const std::vector<AudioRecipe> recipes {
        recipe (".mp3", { "-c:a", "libmp3lame", "-b:a", "64k" }, true, 2),
        recipe (".wav", { "-c:a", "pcm_s16le" }, false, 1),
        recipe (".aif", { "-c:a", "pcm_s16be", "-f", "aiff", "-write_id3v2", "1" }, false, 1),
        recipe (".aiff", { "-c:a", "pcm_s16be", "-write_id3v2", "1" }, false, 2),
        recipe (".flac", { "-c:a", "flac" }, false, 2),
        recipe (".ogg", { "-c:a", "libvorbis" }, true, 1),
        recipe (".m4a", { "-c:a", "aac", "-b:a", "64k" }, true, 2),
        recipe (".aac", { "-c:a", "aac", "-b:a", "64k", "-f", "adts" }, true, 1, false),
        recipe (".alac", { "-c:a", "alac", "-f", "mp4" }, false, 1),
        recipe (".wma", { "-c:a", "wmav2", "-b:a", "64k", "-f", "asf" }, true, 2),
        opus,
        opusFile,
        recipe (".wv", { "-c:a", "wavpack" }, false, 2),
        recipe (".tta", { "-c:a", "tta" }, false, 1),
        recipe (".m4b", { "-c:a", "aac", "-b:a", "64k", "-f", "ipod" }, true, 2),
        recipe (".m4r", { "-c:a", "aac", "-b:a", "64k", "-f", "ipod" }, true, 2),
        aifcAlaw,
        wavMulaw,
        recipe (".oga", { "-c:a", "libvorbis" }, true, 2),
        speex,
        musepack,
    };
    return recipes;
}

const AudioRecipe& standardRecipe (const juce::String& extension)
{
    // The first match wins, so ".ogg" gives the Vorbis recipe, not Opus, and ".wav" gives 16-bit
    // PCM, not mu-law.
    for (const auto& r : standardRecipes())
        if (r.extension == extension)
            return r;
    ADD_FAILURE() << "no recipe for " << extension;
    // An unknown extension records a failure and falls back to the first recipe (MP3), so the
    // caller can keep running.
    return standardRecipes().front();
}

juce::File cachedFixture (const AudioRecipe& recipe, double seconds)
{
    auto arguments = toneInput (recipe.channels, seconds);
    if (recipe.encoder.isEmpty())
    {
        arguments.addArray (recipe.arguments);
        return cachedOutput (recipe.name, recipe.extension, arguments);
    }

    // With an encoder, ffmpeg first writes the tone as 16-bit WAV under "<name>-source". The
    // encoder then gets its arguments, that source path, and finally the output path added by
    // cachedCommandOutput.
    arguments.addArray ({ "-c:a", "pcm_s16le" });
    auto command = recipe.encoder;
    command.addArray (recipe.arguments);
    command.add (cachedOutput (recipe.name + "-source", ".wav", arguments).getFullPathName());
    return cachedCommandOutput (recipe.name, recipe.extension, command);
}

juce::File copyFixture (const AudioRecipe& recipe, const juce::File& folder, const juce::String& stem)
{
    const auto copy = folder.getChildFile (stem + recipe.extension);
    EXPECT_TRUE (cachedFixture (recipe).copyFileTo (copy));
    return copy;
}

CommandResult runCommand (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    CommandResult result;
    // When the process cannot start, the result is returned as default-constructed.
    if (! process.start (arguments))
        return result;
    // All output is read first, and only then does the wait of up to 60 seconds begin.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

juce::StringPairArray probeTags (const juce::File& file)
{
    juce::StringPairArray tags;
    const auto info = probe (file);
    // Format tags come first, then each audio stream's tags override them. Picture and other
    // streams are skipped.
    addTags (tags, info.getProperty ("format", {}));
    if (const auto* streams = info.getProperty ("streams", {}).getArray())
        for (const auto& stream : *streams)
            if (stream.getProperty ("codec_type", {}).toString() == "audio")
                addTags (tags, stream);
    return tags;
}

int probePictureCount (const juce::File& file)
{
    int count = 0;
    const auto info = probe (file);
    if (const auto* streams = info.getProperty ("streams", {}).getArray())
        for (const auto& stream : *streams)
            if ((int) stream.getProperty ("disposition", {}).getProperty ("attached_pic", 0) == 1)
                ++count;
    return count;
}

juce::File imageFile (const juce::String& colour, const juce::String& codec)
{
    // A single 16×16 frame of the named colour. Any codec other than "png" gets a ".jpg" name.
    return cachedOutput ("image-" + colour, codec == "png" ? ".png" : ".jpg",
                         { "-f", "lavfi", "-i", "color=c=" + colour + ":s=16x16", "-frames:v", "1",
                           "-c:v", codec, "-f", "image2" });
}

void expectFixtureTags (const SongTags& tags, bool withGenre)
{
    EXPECT_EQ (tags.title, fixtureTags::title);
    EXPECT_EQ (tags.artist, fixtureTags::artist);
    EXPECT_EQ (tags.album, fixtureTags::album);
    // The genre is only compared when asked for. Year and track are always checked, and the disc
    // never is.
    if (withGenre)
    {
        EXPECT_EQ (tags.genre, fixtureTags::genre);
    }
    EXPECT_EQ (tags.year, 2003);
    EXPECT_EQ (tags.trackNo, 3);
}

juce::MemoryBlock makeImage (const juce::String& colour, const juce::String& codec)
{
    juce::MemoryBlock data;
    EXPECT_TRUE (imageFile (colour, codec).loadFileAsData (data));
    return data;
}
} // namespace zelvo::test
