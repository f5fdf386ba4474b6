#pragma once

#include "cd/CdText.h"
#include "cd/DiscToc.h"
#include <cstdint>
#include <functional>

namespace zelvo
{
/** Everything the CD import needs from a disc. Used by one thread at a time. */
class DiscSource
{
public:
    /** 588 stereo frames of 16-bit samples. */
    static constexpr int framesPerSector = 588;
    static constexpr int samplesPerSector = framesPerSector * 2;
    static constexpr int bytesPerSector = samplesPerSector * 2;

    using StopCheck = std::function<bool()>;

    virtual ~DiscSource() = default;
    virtual DiscToc readToc() = 0;
    virtual CdText readCdText() = 0;
    /** Fills count × samplesPerSector interleaved samples (left first).
        Returns how many sectors could not be read and were filled with
        silence, or -1 when the read failed as a whole (disc gone or changed). */
    virtual int readAudio (int firstSector, int count, int16_t* samples, const StopCheck& shouldStop) = 0;
    /** Lets go of the drive kept open for reading. */
    virtual void release() = 0;
    virtual void eject() = 0;
};
} // namespace zelvo
