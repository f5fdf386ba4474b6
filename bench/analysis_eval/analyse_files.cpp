// Runs ZELVO's tempo and key analysis on each file named on the command line
// and prints "file<TAB>bpm<TAB>root<TAB>scale<TAB>cpu seconds" ("-" where
// there is no value). The evaluation script's ZELVO column.
#include "analysis/Analysis.h"

#include <ctime>
#include <iostream>

namespace
{
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
}
} // namespace

int main (int argc, char** argv)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (int i = 1; i < argc; ++i)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i])));
        const double before = threadCpuSeconds();
        const auto result = zelvo::Analysis::analyse (formats, file);
        const double used = threadCpuSeconds() - before;

        std::cout << argv[i] << '\t'
                  << (result.hasBpm ? juce::String (result.bpm, 2) : juce::String ("-")) << '\t'
                  << (result.hasKey ? result.keyRoot : juce::String ("-")) << '\t'
                  << (result.hasKey ? result.keyScale : juce::String ("-")) << '\t'
                  << juce::String (used, 4) << std::endl;
    }
    return 0;
}
