/*
 * Writes a shell script named xdg-open into a temporary bin folder and puts that folder first on
 * PATH, so code that runs xdg-open gets this script instead.
 */
#include "FakeXdgOpen.h"

#include <cstdlib>

namespace zelvo::test
{
juce::File installFakeXdgOpen (TempFolder& temp, ScopedEnvironment& environment, int status)
{
    const auto bin = temp.file ("bin");
    bin.createDirectory();
    const auto note = temp.file ("xdg-open-argument");
    const auto script = bin.getChildFile ("xdg-open");
    // printf '%s' writes the first argument with no trailing newline, so the note holds exactly
    // the path passed in.
    script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + note.getFullPathName() + "'\nexit " + juce::String (status) + "\n",
                            false, false, "\n");
    script.setExecutePermission (true);
    const char* path = std::getenv ("PATH");
    environment.set ("PATH", bin.getFullPathName().toStdString() + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    return note;
}
} // namespace zelvo::test
