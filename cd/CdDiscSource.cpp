/*
 * Adapts CdDrive to DiscSource. Each TOC or CD-Text query opens a fresh drive, while audio reads
 * share one drive that is opened on first use and kept until release.
 */
#include "cd/CdDiscSource.h"

namespace zelvo
{
CdDiscSource::CdDiscSource (const juce::String& drivePath, CdDrive::Kind driveKind)
    : path (drivePath), kind (driveKind)
{
}

DiscToc CdDiscSource::readToc()
{
    CdDrive drive (path, kind);
    return drive.readToc();
}

CdText CdDiscSource::readCdText()
{
    CdDrive drive (path, kind);
    return drive.readCdText();
}

int CdDiscSource::readAudio (int firstSector, int count, int16_t* samples, const StopCheck& shouldStop)
{
    if (reading == nullptr)
        reading = std::make_unique<CdDrive> (path, kind);
    return reading->readAudio (firstSector, count, samples, shouldStop);
}

void CdDiscSource::release() { reading.reset(); }

void CdDiscSource::eject()
{
    // The reading handle is closed first, so this object no longer holds the device open when it
    // ejects.
    release();
    CdDrive drive (path, kind);
    drive.eject();
}
} // namespace zelvo
