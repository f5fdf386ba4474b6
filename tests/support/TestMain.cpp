#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <clocale>

// Every test program runs with the framework initialised on the main thread,
// which then serves as the message thread.
int main (int argc, char** argv)
{
    // The same character classes as the program.
    std::setlocale (LC_CTYPE, "C.UTF-8");
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
