/*
 * Runs the built program end to end on a library with twenty short WAV songs and two 4 GB sparse
 * files. The sparse files hold only the first 4 KB of real MP3 and FLAC output. The test records
 * the music folder in the database first, starts the program with its own data, runtime and home
 * folders, and polls the database until songs are scanned and analysed. It then asks the program
 * to quit and requires exit status 0 and no forced thread kill in the log.
 */
#include "library/Database.h"
#include "library/Statement.h"
#include "support/AlsaCapture.h"
#include "support/DamagedFiles.h"
#include "support/Subprocess.h"
#include "support/TempFolder.h"
#include "support/Tones.h"
#include "support/WaitFor.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
// The sample rate used both to make the tones and to write the WAV files.
constexpr double songRate = 44100.0;

juce::AudioBuffer<float> tone (double frequency, double seconds)
{
    return test::sineTone (frequency, seconds, songRate);
}

// The first 4 KB of a real file made by ffmpeg, then a hole up to 4 GB.
bool writeHugeFile (const juce::File& file, const juce::StringArray& encoding, const juce::File& scratch)
{
    // Keeping the target's extension on the source lets ffmpeg pick the container from the file
    // name.
    const auto source = scratch.getChildFile ("source" + file.getFileExtension());
    juce::StringArray arguments { "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:duration=20" };
    arguments.addArray (encoding);
    arguments.add (source.getFullPathName());
    juce::ChildProcess ffmpeg;
    if (! ffmpeg.start (arguments) || ! ffmpeg.waitForProcessToFinish (60000) || ffmpeg.getExitCode() != 0)
        return false;

    juce::MemoryBlock head;
    if (! source.loadFileAsData (head))
        return false;
    // Shrinks the loaded data to its first 4096 bytes, the header part kept in the huge file.
    head.setSize (4096);
    // The shift is done on int64 because 4 << 30 in a 32-bit int overflows. The result is
    // 4294967296 bytes.
    return file.replaceWithData (head.getData(), head.getSize()) && test::extendSparse (file, (juce::int64) 4 << 30);
}

// Opens a fresh connection per call, so the test sees rows the running program has committed.
// Returns -1 when the query gives no row.
int countRows (const juce::File& databaseFile, const char* sql)
{
    Database db (databaseFile);
    Statement query (db, sql);
    return query.step() ? query.columnInt (0) : -1;
}

// A library of twenty songs and two 4 GB files that hold nothing past their
// header: the analysis gets through all of them, and an ordered quit then
// ends at once with status 0.
TEST (HugeFilesProgram, AnalysisGetsThroughAndTheQuitEndsCleanly)
{
    test::TempFolder temp;
    test::AlsaCapture capture;
    temp.file ("runtime").createDirectory();

    const auto music = temp.file ("music");
    music.createDirectory();
    // Twenty songs of 2 s each, from 220 Hz up to 600 Hz in 20 Hz steps.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (test::writeWavFile (music.getChildFile ("song " + juce::String (i) + ".wav"),
                                         tone (220.0 + 20.0 * i, 2.0), songRate));
    // temp.file ("") is the temp folder itself, used as ffmpeg's scratch space.
    ASSERT_TRUE (writeHugeFile (music.getChildFile ("huge.mp3"), { "-c:a", "libmp3lame", "-b:a", "128k" }, temp.file ("")));
    ASSERT_TRUE (writeHugeFile (music.getChildFile ("huge.flac"), { "-c:a", "flac" }, temp.file ("")));

    const auto data = temp.file ("data");
    data.createDirectory();
    const auto databaseFile = data.getChildFile ("library.db");
    {
        Database db (databaseFile);
        ASSERT_TRUE (Statement (db, "INSERT INTO folders (path) VALUES (?)").bind (1, music.getFullPathName()).run());
    }

    const auto log = temp.file ("run.log");
    // The environment gives the program the capture's home folder, its own runtime folder and the
    // test's data folder, and allows a second copy of the program to run.
    test::Subprocess program ({ ZELVO_BINARY },
                              { { "HOME", capture.home().getFullPathName().toStdString() },
                                { "XDG_RUNTIME_DIR", temp.file ("runtime").getFullPathName().toStdString() },
                                { "ZELVO_DATA_DIR", data.getFullPathName().toStdString() },
                                { "ZELVO_ALLOW_SECOND_INSTANCE", "1" } },
                              log.getFullPathName().toStdString());
    ASSERT_TRUE (program.started());

    // Waits only for the twenty songs, since whether the huge files enter the library is not fixed
    // here.
    const auto scanned = test::pollUntil ([&] { return countRows (databaseFile, "SELECT COUNT(*) FROM songs") >= 20; }, 60000);
    ASSERT_TRUE (scanned) << log.loadFileAsString().getLastCharacters (3000);
    // The count taken after scanning may include the huge files. Every song counted must then be
    // analysed.
    const int songs = countRows (databaseFile, "SELECT COUNT(*) FROM songs");

    // Every song the library holds is analysed, the huge ones included.
    const auto analysed = test::pollUntil ([&] { return countRows (databaseFile, "SELECT COUNT(*) FROM song_analysis") >= songs; }, 60000);
    EXPECT_TRUE (analysed) << countRows (databaseFile, "SELECT COUNT(*) FROM song_analysis") << " of " << songs
                           << " songs analysed\n" << log.loadFileAsString().getLastCharacters (3000);

    // The quit must end the program within 5 s with status 0.
    const auto status = program.terminate (5000);
    EXPECT_EQ (status, std::optional<int> (0)) << log.loadFileAsString().getLastCharacters (3000);
    // That phrase in the log would mean a thread had to be stopped instead of ending by itself.
    EXPECT_FALSE (log.loadFileAsString().contains ("killing thread by force"));
}
} // namespace
} // namespace zelvo
