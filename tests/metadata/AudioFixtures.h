#pragma once

#include "metadata/Tags.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace zelvo::test
{
/** How the ffmpeg CLI makes one small test file: a quarter of a second of
    tone, encoded and tagged by `arguments` (everything after the input). */
struct AudioRecipe
{
    juce::String name;
    juce::String extension; // with the dot
    juce::StringArray arguments;
    bool lossy = true;
    int channels = 1;
    int sampleRate = 44100; // as the file reports it
    // A program of its own that encodes the tone, from a WAV file that
    // follows `arguments`, into the output that follows that: for formats
    // FFmpeg does not encode.
    juce::StringArray encoder;
};

/** Names a recipe in test output. */
inline void PrintTo (const AudioRecipe& recipe, std::ostream* stream)
{
    *stream << recipe.name << " (" << recipe.extension << ")";
}

/** The tags every standard recipe writes; formats keep what they can of them. */
namespace fixtureTags
{
inline const char* const title = "Fixture Title";
inline const char* const artist = "Fixture Artist";
inline const char* const album = "Fixture Album";
inline const char* const genre = "Jazz";
}

/** Expects the fixture tags (with year 2003, track 3) in `tags`; the genre
    only where the format keeps it. */
void expectFixtureTags (const SongTags& tags, bool withGenre = true);

/** One recipe per supported extension, tagged with fixtureTags (raw AAC
    without a tag, as it usually comes), and Opus as the other common content
    of .ogg files. */
const std::vector<AudioRecipe>& standardRecipes();
const AudioRecipe& standardRecipe (const juce::String& extension);

/** The file the recipe makes, generated once and kept beside the test
    program so later test processes reuse it. Fails the test if ffmpeg fails.
    The tone lasts `seconds`. */
juce::File cachedFixture (const AudioRecipe& recipe, double seconds = 0.25);

/** A private copy of the recipe's file at `folder`/`stem` + extension. */
juce::File copyFixture (const AudioRecipe& recipe, const juce::File& folder, const juce::String& stem = "song");

struct CommandResult
{
    int exitCode = -1;
    juce::String output;
};

/** Runs a program to its end and collects what it printed. */
CommandResult runCommand (const juce::StringArray& arguments);

/** The tags of the container as ffprobe reads them, keys lower-cased. */
juce::StringPairArray probeTags (const juce::File& file);

/** How many embedded pictures ffprobe sees (attached-picture streams). */
int probePictureCount (const juce::File& file);

/** A small image file made by ffmpeg in one colour, encoded as "png" or
    "mjpeg"; and its bytes. */
juce::File imageFile (const juce::String& colour, const juce::String& codec);
juce::MemoryBlock makeImage (const juce::String& colour, const juce::String& codec);

/** Whether the song's tags say it has a picture, and its picture is the
    PNG file `image`, byte for byte. */
::testing::AssertionResult coverIs (const juce::File& song, const juce::File& image);

/** Whether the tag editor is told `message` for the read-only `song`, and
    writing its tags or its picture fails and leaves every byte of it as it was. */
::testing::AssertionResult refusesTagWrites (const juce::File& song, const juce::String& message);

/** Bytes written over a good file's header, and what reading its tags
    should then give. */
struct HeaderDamage
{
    const char* what;
    juce::int64 offset;
    std::vector<juce::uint8> written;
    bool isSong;
    const char* title;
};

/** Reads the tags of `good` with each damage written over a copy of it (at
    `scratch`), expecting what the damage says; `check`, when given, looks
    further at each reading. */
void expectDamagedTags (const juce::File& good, const juce::File& scratch, const std::vector<HeaderDamage>& damages,
                        const std::function<void (const HeaderDamage&, const SongTags&)>& check = {});

/** The tone of the standard recipes, for recipes of their own. */
juce::StringArray toneInput (int channels, double seconds = 0.25);

/** The file a full ffmpeg argument list (inputs and encoding) makes, cached
    like cachedFixture. */
juce::File cachedOutput (const juce::String& name, const juce::String& extension, const juce::StringArray& arguments);
} // namespace zelvo::test
