#include "FuzzInputFile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace zelvo
{
namespace
{
juce::File tempRoot()
{
    if (const auto* tmp = std::getenv ("TMPDIR"); tmp != nullptr && *tmp != 0)
        return juce::File (tmp);
    if (juce::File ("/dev/shm").isDirectory())
        return juce::File ("/dev/shm");
    return juce::File ("/tmp");
}

struct ProcessFolder
{
    ProcessFolder()
        : folder (tempRoot().getChildFile ("zelvo-fuzz-" + juce::String (::getpid())))
    {
        folder.createDirectory();
    }

    ~ProcessFolder() { folder.deleteRecursively(); }

    const juce::File folder;
};
} // namespace

juce::File FuzzInputFile::write (const uint8_t* data, size_t size, const juce::String& extension)
{
    static ProcessFolder process;
    static juce::File previous;

    // The name changes with the extension only; an old file of another type
    // must not linger, since nothing else cleans the folder while it runs.
    const auto file = process.folder.getChildFile ("input" + extension);
    if (previous != file)
        previous.deleteFile();
    previous = file;

    // Plain stdio: the harness's own writing should cost as little as it can.
    auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr)
        std::abort();
    if (size > 0 && std::fwrite (data, 1, size, out) != size)
        std::abort();
    std::fclose (out);
    return file;
}
} // namespace zelvo
