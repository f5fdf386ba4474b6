#pragma once

#include <juce_core/juce_core.h>

namespace zelvo
{
/** The music files that files and folders opened together stand for, in the
    order given: a file of a supported kind stands for itself, a folder for
    the music files below it in path order. Other files are left out, and so
    is everything past `limit` files (a folder the size of a collection is a
    library folder's business, not a queue's). */
juce::StringArray musicFilesFrom (const juce::Array<juce::File>& items, int limit = 10000);
} // namespace zelvo
