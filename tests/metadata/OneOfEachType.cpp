/*
 * Builds a folder holding one file of each audio type, each paired with the title and artist a tag
 * reader should report for it. Files come from four sources in turn: cached fixtures of the
 * standard recipes, FFmpeg-encoded tones in further containers copied out of a shared cache, DSD
 * files written directly, and Monkey's Audio, Shorten and TAK files from the support writers.
 * Failures are EXPECTs, so one bad file does not stop the rest. A last pass fails the test for any
 * type in AudioFileTypes::all that got no file.
 */
#include "OneOfEachType.h"

#include "AudioFixtures.h"

#include "metadata/AudioFileTypes.h"
#include "support/ApeWriter.h"
#include "support/DsdWriter.h"
#include "support/ShortenWriter.h"
#include "support/TakWriter.h"
#include "support/Tones.h"

#include <gtest/gtest.h>

namespace zelvo::test
{
std::vector<TypedFile> writeOneOfEachType (const juce::File& folder, double seconds)
{
    std::vector<TypedFile> files;
    EXPECT_TRUE (folder.createDirectory());

    for (const auto& recipe : standardRecipes())
    {
        const auto file = folder.getChildFile (recipe.name + recipe.extension);
        // Copying keeps the cached fixture out of the folder, so the folder's files can change
        // without touching the cache.
        EXPECT_TRUE (cachedFixture (recipe, seconds).copyFileTo (file)) << file.getFileName();
        // Raw ADTS comes without tags.
        if (recipe.extension == ".aac")
            files.push_back ({ file, file.getFileNameWithoutExtension(), {} });
        else
            files.push_back ({ file, fixtureTags::title, fixtureTags::artist });
    }

    struct Container
    {
        const char* extension;
        juce::StringArray encoding;
        bool keepsTags; // raw AC-3 streams have nowhere to keep them
    };
    // The .mka and .oga entries carry FLAC and .webm carries Opus; the bare .ac3 and .eac3 streams
    // are expected to read back with their file name as title and no artist.
    const Container containers[] = {
        { ".mka", { "-c:a", "flac" }, true },
        { ".ac3", { "-c:a", "ac3" }, false },
        { ".eac3", { "-c:a", "eac3", "-f", "eac3" }, false },
        { ".webm", { "-c:a", "libopus" }, true },
        { ".oga", { "-c:a", "flac" }, true },
    };
    for (const auto& container : containers)
    {
        auto arguments = toneInput (2, seconds);
        arguments.addArray (container.encoding);
        arguments.addArray ({ "-metadata", "title=Read only", "-metadata", juce::String ("artist=") + fixtureTags::artist });
        const auto file = folder.getChildFile (juce::String ("readonly") + container.extension);
        EXPECT_TRUE (cachedOutput ("scanned", container.extension, arguments).copyFileTo (file)) << file.getFileName();
        if (container.keepsTags)
            files.push_back ({ file, "Read only", fixtureTags::artist });
        else
            files.push_back ({ file, file.getFileNameWithoutExtension(), {} });
    }

    DsdContent dsd;
    dsd.signal = dsdTone;
    // The cast truncates, so a length that is not a whole number of samples rounds down.
    dsd.samplesPerChannel = (juce::int64) (seconds * DsdContent::rate);
    // Only the title and artist are set; the other tag fields stay empty.
    dsd.id3v2 = id3v2Tag ("DSD", fixtureTags::artist, {}, {}, {}, {});
    // Both DSD layouts are written from the same content, so both expect the title "DSD".
    for (const auto& [extension, write] : { std::pair { ".dsf", writeDsf }, std::pair { ".dff", writeDff } })
    {
        const auto file = folder.getChildFile (juce::String ("dsd") + extension);
        EXPECT_TRUE (write (file, dsd)) << file.getFileName();
        files.push_back ({ file, "DSD", fixtureTags::artist });
    }

    // Nor Monkey's Audio, Shorten or TAK; a Shorten file holds no tags and is
    // named after its file.
    ApeTagContent apeTags;
    apeTags.title = "APE";
    apeTags.artist = fixtureTags::artist;
    const auto ape = folder.getChildFile ("ape.ape");
    EXPECT_TRUE (writeApe (ape, tonePcm16 (2, seconds), &apeTags));
    files.push_back ({ ape, "APE", fixtureTags::artist });
    const auto shorten = folder.getChildFile ("shorten.shn");
    EXPECT_TRUE (writeShorten (shorten, tonePcm16 (2, seconds)));
    // The expected title "shorten" is the file name without its extension, as the file holds no
    // tags.
    files.push_back ({ shorten, "shorten", {} });
    TakContent tak;
    tak.audio = sineTone (440.0, seconds, 44100.0);
    // The TAK file's tags sit in an APE tag placed after its audio.
    tak.tail = apeTag ({ { "Title", "TAK" }, { "Artist", fixtureTags::artist } });
    const auto takFile = folder.getChildFile ("tak.tak");
    EXPECT_TRUE (writeTak (takFile, tak));
    files.push_back ({ takFile, "TAK", fixtureTags::artist });

    // Each type's extension must match at least one file, and the message names any that does not.
    for (const auto& type : AudioFileTypes::all())
        EXPECT_TRUE (std::any_of (files.begin(), files.end(), [&type] (const TypedFile& f) { return f.file.hasFileExtension (type.extension); }))
            << type.extension << " has no file here";
    return files;
}
} // namespace zelvo::test
