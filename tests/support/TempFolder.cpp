#include "support/TempFolder.h"

#include <stdlib.h>
#include <string>

namespace zelvo::test
{
TempFolder::TempFolder()
{
    // mkdtemp picks the name and creates the folder in one step, so test
    // processes running side by side never end up sharing a folder.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("zelvo-test-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (pattern);
}

TempFolder::~TempFolder()
{
    if (folder == juce::File())
        return;
    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}
} // namespace zelvo::test
