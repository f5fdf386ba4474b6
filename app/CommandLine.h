#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** Splits a command line at spaces, tabs, carriage returns and line feeds;
    text between double quotes stays in one token, quotes included. */
juce::StringArray tokeniseCommandLine (const juce::String& commandLine);

/** A token without its surrounding quotes: a leading " or ' goes, and a
    trailing quote too when there is one. */
juce::String unquoteToken (const juce::String& token);

/** Every token that names an existing file or folder, in the order given.
    Relative tokens are taken from the given folder. */
juce::Array<juce::File> existingItems (const juce::String& commandLine,
                                       const juce::File& relativeTo = juce::File::getCurrentWorkingDirectory());

/** Joins program arguments into one command line the way the framework does
    (arguments with whitespace are double-quoted). Arguments that name
    something relative to the given folder become absolute, so that another
    process with another working folder finds the same files. */
juce::String joinArguments (const juce::StringArray& arguments,
                            const juce::File& workingFolder = juce::File::getCurrentWorkingDirectory());
} // namespace zelvo
