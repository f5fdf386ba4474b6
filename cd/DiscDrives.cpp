/*
 * Chooses between the virtual disc and the optical drives. When ZELVO_VIRTUAL_CD names an existing
 * folder by an absolute path, list offers only the virtual drive and open builds a FileDiscSource
 * over that folder's files. Otherwise drive names go to CdDrive and CdDiscSource.
 */
#include "cd/DiscDrives.h"

#include "cd/CdDiscSource.h"
#include "cd/CdDrive.h"
#include "cd/FileDiscSource.h"

namespace zelvo::discDrives
{
juce::File virtualDiscFolder()
{
    const auto value = juce::SystemStats::getEnvironmentVariable ("ZELVO_VIRTUAL_CD", {});
    // A relative path, or a path that is not a folder, yields an empty File, which callers compare
    // against to mean no virtual disc.
    if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
        return {};
    const juce::File folder (value);
    return folder.isDirectory() ? folder : juce::File();
}

juce::StringArray list()
{
    if (virtualDiscFolder() != juce::File())
        return { virtualDriveName };
    return CdDrive::listDrives();
}

bool anyAvailable() { return ! list().isEmpty(); }

bool hasDisc (const juce::String& drive)
{
    if (drive == virtualDriveName)
        return virtualDiscFolder() != juce::File();
    CdDrive cd (drive);
    return cd.isMediaPresent();
}

std::shared_ptr<DiscSource> open (const juce::String& drive)
{
    if (drive == virtualDriveName)
        return std::make_shared<FileDiscSource> (FileDiscSource::filesOfFolder (virtualDiscFolder()));
    return std::make_shared<CdDiscSource> (drive);
}
} // namespace zelvo::discDrives
