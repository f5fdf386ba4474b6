#pragma once

#include <juce_core/juce_core.h>

namespace zelvo::test
{
/** Makes a file impossible to write for this process while it lives: read-
    only for an ordinary user; for root, whom permissions do not stop, the
    file system's immutable flag. `made` says whether either worked (a test
    skips otherwise). The file is writable and removable again afterwards. */
class UnwritableFile
{
public:
    explicit UnwritableFile (const juce::File& file);
    ~UnwritableFile();

    bool made() const noexcept { return done; }

private:
    bool setImmutable (bool on) const;

    juce::File file;
    bool immutable = false;
    bool done = false;
};
} // namespace zelvo::test
