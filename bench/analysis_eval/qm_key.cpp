// Prints the key that the Queen Mary DSP library's key mode estimator finds
// for each audio file named on the command line: "file<TAB>root<TAB>mode",
// the key that holds for the most frames of the file. Bench-only.
#include <dsp/keydetection/GetKeyMode.h>

#include <sndfile.h>

#include <cstdio>
#include <map>
#include <vector>

int main (int argc, char** argv)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    for (int a = 1; a < argc; ++a)
    {
        SF_INFO info {};
        SNDFILE* file = sf_open (argv[a], SFM_READ, &info);
        if (file == nullptr)
        {
            std::printf ("%s\t-\t-\n", argv[a]);
            continue;
        }

        // The settings of the library's own key detector plugin.
        GetKeyMode keyMode (info.samplerate, 440.0f, 10, 10);
        const unsigned block = keyMode.getBlockSize();
        const unsigned hop = keyMode.getHopSize();

        std::vector<double> mono;
        std::vector<float> interleaved (4096 * (size_t) info.channels);
        sf_count_t got;
        while ((got = sf_readf_float (file, interleaved.data(), 4096)) > 0)
            for (sf_count_t i = 0; i < got; ++i)
            {
                double sum = 0;
                for (int c = 0; c < info.channels; ++c)
                    sum += interleaved[(size_t) (i * info.channels + c)];
                mono.push_back (sum / info.channels);
            }
        sf_close (file);

        std::map<int, int> frames;
        std::vector<double> frame (block);
        for (size_t start = 0; start + block <= mono.size(); start += hop)
        {
            std::copy (mono.begin() + (long) start, mono.begin() + (long) (start + block), frame.begin());
            ++frames[keyMode.process (frame.data())];
        }

        int best = 0, bestCount = -1;
        for (auto [key, count] : frames)
            if (key >= 1 && key <= 24 && count > bestCount)
            {
                best = key;
                bestCount = count;
            }
        if (best == 0)
            std::printf ("%s\t-\t-\n", argv[a]);
        else
            std::printf ("%s\t%s\t%s\n", argv[a], names[(best - 1) % 12], best > 12 ? "minor" : "major");
        std::fflush (stdout);
    }
    return 0;
}
