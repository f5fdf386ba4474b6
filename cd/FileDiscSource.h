#pragma once

#include "cd/DiscSource.h"
#include <juce_core/juce_core.h>
#include <vector>

namespace zelvo
{
/** A disc made of audio files: each readable 44.1 kHz file becomes one audio
    track of an in-memory image, so the import can be used and tested without
    a drive (ZELVO_VIRTUAL_CD). */
class FileDiscSource : public DiscSource
{
public:
    explicit FileDiscSource (const juce::Array<juce::File>& files);

    /** The folder's own files (not its subfolders') that the library takes,
        sorted by path. */
    static juce::Array<juce::File> filesOfFolder (const juce::File& folder);

    DiscToc readToc() override { return toc; }
    CdText readCdText() override { return {}; }
    int readAudio (int firstSector, int count, int16_t* samples, const StopCheck& shouldStop) override;
    void release() override {}
    void eject() override {}

    /** x × 32768 rounded half to even, limited to the 16-bit range. */
    static int16_t toSample16 (float x) noexcept;

private:
    void append (const juce::File& file);

    std::vector<int16_t> image;
    DiscToc toc;
};
} // namespace zelvo
