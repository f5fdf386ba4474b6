#pragma once

#include "cd/CdDrive.h"
#include "cd/DiscSource.h"
#include <memory>

namespace zelvo
{
/** The disc in one drive (or a disc image). Questions about the disc open the
    drive for themselves; audio reads keep it open until release(). */
class CdDiscSource : public DiscSource
{
public:
    explicit CdDiscSource (const juce::String& drivePath, CdDrive::Kind kind = CdDrive::Kind::device);

    DiscToc readToc() override;
    CdText readCdText() override;
    int readAudio (int firstSector, int count, int16_t* samples, const StopCheck& shouldStop) override;
    void release() override;
    void eject() override;

private:
    juce::String path;
    CdDrive::Kind kind;
    std::unique_ptr<CdDrive> reading;
};
} // namespace zelvo
