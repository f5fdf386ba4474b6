#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo::test
{
/** Runs `body` in a child process, as the unprivileged user "nobody" when
    the tests run as root (for whom permissions mean nothing), and returns
    its result, or -1 when the child could not run or died. `tree` is handed
    over to that user first, so the child can use the files the test made. */
int asUnprivilegedUser (const juce::File& tree, const std::function<int()>& body);
} // namespace zelvo::test
