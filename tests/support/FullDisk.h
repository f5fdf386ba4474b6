#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zelvo::test
{
/** A folder whose disk can be made full and given room again, for the
    library's writes to fail the way they do on a real full disk.

    Either a small tmpfs mounted on the folder (root only; `mounted` says
    whether it worked), filled to the last byte by a file of its own; or,
    without mounting, SQLite itself made to fail every write to a file in
    the folder with "database or disk is full", as a full disk makes it,
    through a file layer put before the real one for this process. */
class FullDisk
{
public:
    enum class Way
    {
        smallDisk,      // a real file system that runs out of room
        injectedFailure // SQLite's writes fail, the file system is not touched
    };

    /** Makes the folder (empty) with room to spare. */
    FullDisk (const juce::File& folder, Way way);
    /** Makes room, unmounts and takes the injected failure away. */
    ~FullDisk();

    FullDisk (const FullDisk&) = delete;
    FullDisk& operator= (const FullDisk&) = delete;

    /** False when the small disk could not be mounted (not root, no tmpfs). */
    bool isReady() const noexcept { return ready; }

    void fill();
    void makeRoom();

    static const char* nameOf (Way way);

private:
    juce::File folder;
    Way way;
    bool ready = false;
    bool mounted = false;
};
} // namespace zelvo::test
