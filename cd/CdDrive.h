#pragma once

#include "cd/CdText.h"
#include "cd/DiscSource.h"
#include "cd/DiscToc.h"
#include <juce_core/juce_core.h>

namespace zelvo
{
/** One optical drive (or, for tests, a disc image) through libcdio: the
    table of contents, CD-Text, raw audio sectors with error recovery,
    media presence and eject. Opened on construction, closed on destruction. */
class CdDrive
{
public:
    /** How a disc image is opened instead of a device. */
    enum class Kind { device, bincue, cdrdao };

    /** Device paths of the optical drives, e.g. /dev/sr0, in order. */
    static juce::StringArray listDrives();

    explicit CdDrive (const juce::String& path, Kind kind = Kind::device);
    ~CdDrive();
    CdDrive (const CdDrive&) = delete;
    CdDrive& operator= (const CdDrive&) = delete;

    bool isOpen() const noexcept { return handle != nullptr; }
    const juce::String& getPath() const noexcept { return path; }

    /** Reopens the drive, e.g. after the disc was changed. */
    bool reopen();

    bool isMediaPresent();
    bool eject();
    DiscToc readToc();
    CdText readCdText();

    /** Same contract as DiscSource::readAudio. `retryPause` is how long to
        wait between polls while a vanished disc may come back. */
    int readAudio (int firstSector, int count, int16_t* samples, const DiscSource::StopCheck& shouldStop);

    /** How a failed read is recovered from. */
    enum class ErrorKind { none, gone, changed, other };

private:
    struct Attempt
    {
        ErrorKind error = ErrorKind::none;
        double milliseconds = 0.0;
    };
    Attempt readOnce (int firstSector, int count, int16_t* samples);
    /** What to do after a failed attempt: true to try again, false to give up on the whole read. */
    bool recover (const Attempt& attempt, bool& changeSeen, const DiscSource::StopCheck& shouldStop);
    bool open();
    void close();

    juce::String path;
    Kind kind;
    void* handle = nullptr; // CdIo_t*, kept out of this header
    DiscToc keptToc;
    bool tocKept = false;
};
} // namespace zelvo
