// Decoding speed of ZELVO's readers next to the ffmpeg command-line tool on
// the same files, as multiples of real time. The files (three minutes of a
// tone mix with noise, as MP3, FLAC and M4A) are made by ffmpeg at start-up
// and deleted at the end. The table after the run sets the two side by side,
// by wall-clock time and by CPU time (the machine may be busy with other
// work), and once more with ffmpeg's own start-up (measured on a file of a
// few milliseconds) taken off its figures.

#include "decode/AudioReaderFactory.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>
#include <vector>

// The process environment, handed to posix_spawnp so each ffmpeg child inherits PATH and the rest
// of this process's variables.
extern char** environ;

namespace
{
// Length of every generated song in seconds, and the numerator of each multiple of real time: 180
// s decoded in 0.9 s of wall time reads as 200.
constexpr double fileSeconds = 180.0;

// Starts the program named by the first argument, looked up on PATH, with all three standard
// streams on /dev/null, and waits for it. It returns true only if the spawn worked, the child
// ended by exiting rather than by a signal, and its exit status was 0.
bool run (std::vector<std::string> arguments)
{
    // The pointers point into the strings of the by-value argument vector, which outlives the
    // spawn; data() gives the writable char* that the argv array needs.
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    // The argv array must end with a null pointer.
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // With no terminal input and silent output, ffmpeg cannot stop to wait for a key, and its
    // messages do not mix with the benchmark tables.
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t pid = 0;
    const int spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // Once posix_spawnp has returned, the child holds its own copy of the file actions, so they
    // can be released here.
    posix_spawn_file_actions_destroy (&actions);
    int status = 0;
    return spawned == 0 && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// Makes the test files once, in a fresh temporary folder that is removed at exit. Each ffmpeg step
// is chained onto ok with &&, so after the first failure the later steps are not run and ok stays
// false; every benchmark checks ok before touching the files.
struct BenchFiles
{
    BenchFiles()
    {
        // getNonexistentChildFile adds a suffix when the name is already taken, so a folder left
        // behind by an earlier run is never reused.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("zelvo-bench-decoders", {}, false);
        folder.createDirectory();

        // Two drifting, pulsing tones per channel over quiet noise: enough
        // going on that no codec gets an easy ride.
        const auto source = folder.getChildFile ("source.wav");
        const std::string signal =
            "aevalsrc=exprs="
            "'0.3*sin(2*PI*220*t)*(0.6+0.4*sin(2*PI*0.5*t))+0.2*sin(2*PI*(330+50*sin(2*PI*0.2*t))*t)+0.05*(2*random(0)-1)'"
            "|'0.3*sin(2*PI*277*t)*(0.6+0.4*sin(2*PI*0.7*t))+0.2*sin(2*PI*(440+60*sin(2*PI*0.3*t))*t)+0.05*(2*random(1)-1)'"
            ":s=44100:d=" + std::to_string ((int) fileSeconds);
        // First the lavfi expression is rendered to a 16-bit WAV at 44.1 kHz lasting fileSeconds,
        // so all three encodings come from identical samples.
        ok = run ({ ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", signal,
                    "-c:a", "pcm_s16le", source.getFullPathName().toStdString() });

        const auto tiny = folder.getChildFile ("tiny.flac");
        // A 10 ms FLAC cut from the source: decoding it costs ffmpeg little beyond starting up and
        // opening the file, and the comparison table subtracts that cost.
        ok = ok && run ({ ffmpeg, "-nostdin", "-v", "error", "-y", "-i", source.getFullPathName().toStdString(),
                          "-t", "0.01", "-c:a", "flac", tiny.getFullPathName().toStdString() });
        files["startup"] = tiny;

        // The two lossy formats are encoded at 256 kbit/s, and FLAC is lossless.
        const std::map<std::string, std::vector<std::string>> encodings {
            { "mp3", { "-c:a", "libmp3lame", "-b:a", "256k" } },
            { "flac", { "-c:a", "flac" } },
            { "m4a", { "-c:a", "aac", "-b:a", "256k" } },
        };
        for (const auto& [extension, options] : encodings)
        {
            const auto file = folder.getChildFile ("song." + juce::String (extension));
            std::vector<std::string> arguments { ffmpeg, "-nostdin", "-v", "error", "-y", "-i",
                                                 source.getFullPathName().toStdString() };
            arguments.insert (arguments.end(), options.begin(), options.end());
            arguments.push_back (file.getFullPathName().toStdString());
            ok = ok && run (arguments);
            // The entry is recorded even when encoding failed; ok is then false and the benchmarks
            // skip before they use it.
            files[extension] = file;
        }
        // The WAV is needed only as input to the encodings.
        source.deleteFile();
    }

    // Because the instance is a function-local static, this runs when the program exits, after
    // every benchmark.
    ~BenchFiles() { folder.deleteRecursively(); }

    // Each benchmark calls this before its timing loop, so the first one pays for generating the
    // files outside its measured time.
    static BenchFiles& get()
    {
        static BenchFiles instance;
        return instance;
    }

    const std::string ffmpeg = "ffmpeg"; // found on $PATH
    juce::File folder;
    std::map<std::string, juce::File> files;
    // Stays false until the constructor has run every ffmpeg step successfully.
    bool ok = false;
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// Adds user and system time of children that have ended and been waited for. Since run waits for
// every ffmpeg it starts, the difference across a timing loop is the CPU time of exactly the
// ffmpeg processes started in that loop.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_CHILDREN, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

// kIsIterationInvariantRate multiplies fileSeconds by the iteration count and divides by the
// elapsed time, which is wall time under UseRealTime. cpu_s is CPU per pass: 10 s over 50 passes
// gives 0.2 s.
void reportSpeed (benchmark::State& state, double cpuSeconds)
{
    state.counters["x_realtime"] = benchmark::Counter (fileSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_s"] = cpuSeconds / (double) state.iterations();
}

// Opens the file and reads it front to back in the blocks the engine's
// read-ahead thread uses.
void ZelvoReader (benchmark::State& state, const char* extension)
{
    auto& bench = BenchFiles::get();
    if (! bench.ok)
    {
        state.SkipWithError ("ffmpeg could not make the files");
        return;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioBuffer<float> block (2, 4096);
    // Taken before the loop, so the CPU figure also covers creating the reader on every pass.
    const double cpuBefore = threadCpuSeconds();

    for (auto _ : state)
    {
        // A fresh reader each pass, so opening and probing the file are timed just as they are in
        // every ffmpeg run.
        auto reader = zelvo::createAudioReader (formats, bench.files[extension]);
        if (reader == nullptr)
        {
            state.SkipWithError ("no reader");
            return;
        }
        // For the 7,938,000-sample FLAC file this makes 1,938 reads, the last covering only 4,048
        // real samples; the two true arguments fill both buffer channels from the reader's left
        // and right.
        for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += block.getNumSamples())
            reader->read (&block, 0, block.getNumSamples(), pos, true, true);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportSpeed (state, threadCpuSeconds() - cpuBefore);
}

void FfmpegCli (benchmark::State& state, const char* extension)
{
    auto& bench = BenchFiles::get();
    if (! bench.ok)
    {
        state.SkipWithError ("ffmpeg could not make the files");
        return;
    }

    // Looked up once so the map lookup and string building stay outside the timed loop.
    const auto path = bench.files[extension].getFullPathName().toStdString();
    const double cpuBefore = childrenCpuSeconds();
    // The null muxer makes ffmpeg decode the whole file and write nothing, so each pass is
    // start-up plus decoding.
    for (auto _ : state)
        if (! run ({ bench.ffmpeg, "-nostdin", "-v", "error", "-i", path, "-f", "null", "-" }))
        {
            state.SkipWithError ("ffmpeg failed");
            return;
        }
    reportSpeed (state, childrenCpuSeconds() - cpuBefore);
}

// Registers the ZELVO and ffmpeg runs for one format, each timed by wall clock in milliseconds for
// at least 3 s. The reporter keys results on the part of the run name before "/min_time".
#define DECODER_BENCHMARKS(extension)                                                                        \
    BENCHMARK_CAPTURE (ZelvoReader, extension, #extension)->UseRealTime()->Unit (benchmark::kMillisecond)->MinTime (3.0); \
    BENCHMARK_CAPTURE (FfmpegCli, extension, #extension)->UseRealTime()->Unit (benchmark::kMillisecond)->MinTime (3.0);

BENCHMARK_CAPTURE (FfmpegCli, startup, "startup")->UseRealTime()->Unit (benchmark::kMillisecond)->MinTime (3.0);
DECODER_BENCHMARKS (mp3)
DECODER_BENCHMARKS (flac)
DECODER_BENCHMARKS (m4a)

// Remembers each run's wall-clock and CPU seconds per pass so that the two
// decoders can be set side by side.
class SideBySideReporter : public benchmark::ConsoleReporter
{
public:
    // Keeps wall seconds per pass (accumulated real time over iterations) and the cpu_s counter
    // for every run without an error, under a key such as "FfmpegCli/mp3", then passes the runs on
    // so the console output is unchanged.
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
        {
            const auto cpu = r.counters.find ("cpu_s");
            if (! r.error_occurred && cpu != r.counters.end())
            {
                const auto name = r.benchmark_name();
                times[name.substr (0, name.find ("/min_time"))] = { r.real_accumulated_time / (double) r.iterations,
                                                                    cpu->second.value };
            }
        }
        ConsoleReporter::ReportRuns (runs);
    }

    // Prints nothing without the start-up run and skips any format lacking either side. A ratio
    // above 1 means ZELVO was faster: with ZELVO at 0.5 s, ffmpeg at 1.2 s and start-up at 0.05 s,
    // the row reads 360, 150, 2.40 and then (1.2 - 0.05) / 0.5 = 2.30.
    void printComparison() const
    {
        const auto startup = times.find ("FfmpegCli/startup");
        if (startup == times.end())
            return;

        std::printf ("\nMultiples of real time (ffmpeg start-up: %.3f s wall, %.3f s CPU)\n",
                     startup->second.wall, startup->second.cpu);
        std::printf ("%-5s | %8s %8s %7s | %8s %8s %7s | %13s %13s\n", "", "wall:", "", "", "CPU:", "", "",
                     "without ffmpeg", "start-up:");
        std::printf ("%-5s | %8s %8s %7s | %8s %8s %7s | %13s %13s\n", "file", "ZELVO", "ffmpeg", "ratio",
                     "ZELVO", "ffmpeg", "ratio", "wall ratio", "CPU ratio");
        for (const char* extension : { "mp3", "flac", "m4a" })
        {
            const auto zelvo = times.find (std::string ("ZelvoReader/") + extension);
            const auto ffmpeg = times.find (std::string ("FfmpegCli/") + extension);
            if (zelvo == times.end() || ffmpeg == times.end())
                continue;

            const auto& z = zelvo->second;
            const auto& f = ffmpeg->second;
            const auto& s = startup->second;
            std::printf ("%-5s | %8.0f %8.0f %7.2f | %8.0f %8.0f %7.2f | %13.2f %13.2f\n", extension,
                         fileSeconds / z.wall, fileSeconds / f.wall, f.wall / z.wall,
                         fileSeconds / z.cpu, fileSeconds / f.cpu, f.cpu / z.cpu,
                         (f.wall - s.wall) / z.wall, (f.cpu - s.cpu) / z.cpu);
        }
    }

private:
    struct Seconds
    {
        double wall = 0, cpu = 0;
    };
    std::map<std::string, Seconds> times;
};
} // namespace

// The table can only be printed after RunSpecifiedBenchmarks has returned, since it reads what the
// reporter collected during the runs.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printComparison();
    benchmark::Shutdown();
    return 0;
}
