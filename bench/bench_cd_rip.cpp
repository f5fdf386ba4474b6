// Ripping speed: a virtual ten-minute disc (three tracks of a tone mix with
// noise) imported by CdImporter to FLAC and to AAC, next to `flac -5` and
// `ffmpeg -c:a aac -b:a 192k` encoding the same audio from WAV files in the
// same run. Figures are multiples of real time, by wall-clock and by CPU
// time (the machine may be busy with other work). A drive reads at 8-48x,
// so the goal is ZELVO >= 0.8 x the command-line encoders.

#include "cd/CdImporter.h"
#include "cd/FileDiscSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// posix_spawnp takes the environment explicitly. Passing environ lets the tools inherit it, PATH
// included.
extern char** environ;

namespace
{
// 600 s split over 3 tracks gives 200 s, or 8,820,000 frames, per track.
constexpr double discSeconds = 600.0;
constexpr int trackCount = 3;

double cpuSeconds (int who)
{
    // RUSAGE_SELF covers every thread of this process, the importer's included. RUSAGE_CHILDREN
    // covers only children that have been waited for.
    rusage usage {};
    getrusage (who, &usage);
    // Seconds and microseconds are summed separately, and the microseconds are then scaled to
    // seconds.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double now() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

bool run (std::vector<std::string> arguments)
{
    // posix_spawnp needs non-const char pointers, which is why the arguments arrive by value and
    // are passed through data().
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The tools' output goes to /dev/null, so it cannot break up the printed table.
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    int status = 0;
    // A run counts as successful only when the spawn worked, the child was reaped and it exited
    // with 0. A tool killed by a signal counts as a failure.
    return spawned == 0 && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

bool writeTrack (const juce::File& file, int seed, int frames)
{
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (seed);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / 44100.0;
        // Each track has its own tone: seed 0, 1 and 2 give 220, 260 and 300 Hz, plus 1375 Hz. The
        // noise adds ±0.05, and the right channel is scaled by 0.8, so the two channels differ.
        const float tone = (float) (0.3 * std::sin (2 * juce::MathConstants<double>::pi * (220.0 + 40 * seed) * t)
                                    + 0.2 * std::sin (2 * juce::MathConstants<double>::pi * 1375.0 * t));
        audio.setSample (0, i, tone + (random.nextFloat() - 0.5f) * 0.1f);
        audio.setSample (1, i, tone * 0.8f + (random.nextFloat() - 0.5f) * 0.1f);
    }
    // JUCE's FileOutputStream appends to an existing file, so a WAV left by an earlier run must be
    // removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer took the stream, so ownership is released here. On failure above, the unique_ptr
    // still frees the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, frames);
}

struct Figures
{
    double wall = 0, cpu = 0;
};

Figures rip (zelvo::CdFormat format, const juce::Array<juce::File>& wavs, const juce::File& out)
{
    auto source = std::make_shared<zelvo::FileDiscSource> (wavs);
    const auto toc = source->readToc();
    zelvo::ImportJob job;
    job.album = "Bench";
    job.albumArtist = "Bench";
    job.format = format;
    job.folder = out;
    job.ejectWhenDone = false;
    // One import track per track in the table of contents; the check below expects exactly
    // trackCount files.
    for (int i = 0; i < (int) toc.tracks.size(); ++i)
        job.tracks.push_back ({ i, i + 1, "Track", "" });

    // Both clocks start before the importer is built, so its setup counts toward the figures.
    const double cpu0 = cpuSeconds (RUSAGE_SELF), wall0 = now();
    zelvo::CdImporter importer (source, toc, std::move (job));
    importer.start();
    // Polls every 5 ms; the sleeping thread adds little to the process's CPU time.
    while (! importer.outcome().ready)
        juce::Thread::sleep (5);
    Figures f { now() - wall0, cpuSeconds (RUSAGE_SELF) - cpu0 };
    // A failed rip still returns its times, so a row is printed either way and the failure is
    // reported on stderr.
    if (importer.outcome().files.size() != trackCount)
        std::fprintf (stderr, "the rip failed: %s\n", importer.outcome().messages.joinIntoString ("; ").toRawUTF8());
    return f;
}

Figures tool (const std::vector<std::vector<std::string>>& commands)
{
    const double cpu0 = cpuSeconds (RUSAGE_CHILDREN), wall0 = now();
    for (const auto& c : commands)
        if (! run (c))
            std::fprintf (stderr, "%s failed\n", c[0].c_str());
    // RUSAGE_CHILDREN counts only children that have been waited for. run reaps each tool before
    // returning, so every command is included.
    return { now() - wall0, cpuSeconds (RUSAGE_CHILDREN) - cpu0 };
}
} // namespace

int main()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zelvo-bench-cd");
    folder.deleteRecursively();
    folder.getChildFile ("disc").createDirectory();
    juce::Array<juce::File> wavs;
    const int frames = (int) (discSeconds * 44100 / trackCount);
    for (int t = 0; t < trackCount; ++t)
    {
        wavs.add (folder.getChildFile ("disc/" + juce::String (t + 1) + ".wav"));
        if (! writeTrack (wavs.getLast(), t, frames))
            return 1;
    }

    std::vector<std::vector<std::string>> flacCommands, aacCommands;
    for (int t = 0; t < trackCount; ++t)
    {
        const auto in = wavs[t].getFullPathName().toStdString();
        const auto base = folder.getChildFile ("tools-" + juce::String (t + 1)).getFullPathName().toStdString();
        flacCommands.push_back ({ "flac", "-5", "-f", "-s", "-o", base + ".flac", in });
        aacCommands.push_back ({ "ffmpeg", "-v", "error", "-y", "-i", in, "-c:a", "aac", "-b:a", "192k", base + ".m4a" });
    }

    struct Row
    {
        const char* name;
        Figures ours, theirs;
    };
    std::vector<Row> rows;
    // The importer runs first and the tools right after, in the same run, so both meet similar
    // machine load.
    rows.push_back ({ "FLAC  (flac -5)", rip (zelvo::CdFormat::flac, wavs, folder.getChildFile ("flac")), tool (flacCommands) });
    rows.push_back ({ "AAC   (ffmpeg aac 192k)", rip (zelvo::CdFormat::aac, wavs, folder.getChildFile ("aac")), tool (aacCommands) });

    std::printf ("\nRipping a virtual %.0f-minute disc, multiples of real time (higher is faster)\n", discSeconds / 60);
    std::printf ("%-26s %10s %10s %10s %10s %8s %8s\n", "format (tool)", "ZELVO wall", "tool wall", "ZELVO cpu", "tool cpu", "wall x", "cpu x");
    for (const auto& r : rows)
        std::printf ("%-26s %10.1f %10.1f %10.1f %10.1f %8.2f %8.2f\n", r.name, discSeconds / r.ours.wall, discSeconds / r.theirs.wall,
                     discSeconds / r.ours.cpu, discSeconds / r.theirs.cpu, r.theirs.wall / r.ours.wall, r.theirs.cpu / r.ours.cpu);
    std::printf ("goal: ZELVO >= 0.8 x the tool (the x columns)\n");
    // Removes the WAVs and every encoded file.
    folder.deleteRecursively();
    return 0;
}
