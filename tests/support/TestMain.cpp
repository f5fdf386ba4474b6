#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <clocale>
#include <cstdlib>

// Every test program runs with the framework initialised on the main thread,
// which then serves as the message thread.
int main (int argc, char** argv)
{
    // The same character classes as the program.
    std::setlocale (LC_CTYPE, "C.UTF-8");

    // No test reaches the internet: every web service the program knows is
    // pointed at a local port where nothing listens, unless the test run
    // chose an address. Tests that talk to a service start a stand-in and
    // point its variable there; programs they start inherit all of these.
    for (auto* variable : { "ZELVO_LRCLIB_URL", "ZELVO_DEEZER_URL", "ZELVO_ITUNES_URL",
                            "ZELVO_LASTFM_URL", "ZELVO_MUSICBRAINZ_URL", "ZELVO_COVERART_URL" })
        ::setenv (variable, "http://127.0.0.1:1", 0);
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
