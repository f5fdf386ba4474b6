/*
 * Wraps a libcdio handle for one drive or disc image to read its table of contents, its CD-Text
 * and its raw audio. readAudio first tries the whole range a few times, then falls back to reading
 * sector by sector, and fills each unreadable sector with silence. Each failed attempt is
 * classified from libcdio's return code, from errno or from the drive's sense data. recover then
 * decides whether to poll for the medium, reopen after a disc change, or give up. The first
 * readAudio call stores the TOC, so that a later change can be checked against the same disc.
 */
#include "cd/CdDrive.h"

#include "core/Log.h"
#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/mmc.h>
#include <cdio/mmc_ll_cmds.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zelvo
{
namespace
{
// The handle is stored as void* in the header, and this casts it back.
CdIo_t* io (void* handle) { return static_cast<CdIo_t*> (handle); }

// Number of reads of the whole requested range before the code falls back to single sectors.
constexpr int wholeRangeAttempts = 3;
// Number of tries per sector in the fallback before that sector becomes silence.
constexpr int sectorAttempts = 5;
// A vanished medium is polled 8 times, 500 ms apart, which is about four seconds before giving up.
constexpr int mediaPolls = 8;
constexpr int mediaPollMs = 500;
// Once one change has been seen, a further change report from a read that failed in under this
// time gives up instead of reopening again.
constexpr double quickChangeMs = 2000.0;
// The largest raw CD-Text a drive hands out.
constexpr size_t largestCdText = 61440;

// Image kinds map to libcdio's image drivers, and a device maps to the device driver.
driver_id_t driverFor (CdDrive::Kind kind)
{
    switch (kind)
    {
        case CdDrive::Kind::bincue: return DRIVER_BINCUE;
        case CdDrive::Kind::cdrdao: return DRIVER_CDRDAO;
        case CdDrive::Kind::device: break;
    }
    return DRIVER_DEVICE;
}

// libcdio reports a failed read as a driver code; the system's errno tells
// whether the drive or its medium went away.
CdDrive::ErrorKind classify (driver_return_code_t code, int error)
{
    if (code == DRIVER_OP_SUCCESS)
        return CdDrive::ErrorKind::none;
    // Codes that mean there is no usable handle or driver count as the drive being gone, whatever
    // errno says.
    if (code == DRIVER_OP_UNINIT || code == DRIVER_OP_BAD_POINTER || code == DRIVER_OP_NO_DRIVER)
        return CdDrive::ErrorKind::gone;
    switch (error)
    {
        case ENOMEDIUM:
        case ENODEV:
        case ENXIO:
        case EBADF:
        case ENOENT:
            return CdDrive::ErrorKind::gone;
        case EAGAIN: // MEDIUM MAY HAVE CHANGED reaches user space as a busy unit
        case EBUSY:
            return CdDrive::ErrorKind::changed;
        default:
            break;
    }
    // Anything else, such as a read error on a scratch, counts as other, and recover retries it
    // without waiting.
    return CdDrive::ErrorKind::other;
}

// What the drive itself said about a failed command, when it said anything:
// no medium (sense key 2, code 0x3A) or a medium change (unit attention,
// code 0x28).
CdDrive::ErrorKind classifySense (const CdIo_t* p)
{
    cdio_mmc_request_sense_t* sense = nullptr;
    const int length = mmc_last_cmd_sense (p, &sense);
    CdDrive::ErrorKind kind = CdDrive::ErrorKind::other;
    // At least 13 bytes are needed so that the additional sense code byte is present.
    if (length >= 13 && sense != nullptr)
    {
        if (sense->sense_key == 2 && sense->asc == 0x3a)
            kind = CdDrive::ErrorKind::gone;
        else if (sense->sense_key == 6 && sense->asc == 0x28)
            kind = CdDrive::ErrorKind::changed;
    }
    // The buffer is freed whenever libcdio handed one back, even if it was too short to classify.
    if (sense != nullptr)
        cdio_free (sense);
    return kind;
}

// Sleeps in 20 ms steps, so a stop request ends the wait within about 20 ms.
void waitWithStop (int ms, const DiscSource::StopCheck& shouldStop)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    while (juce::Time::getMillisecondCounterHiRes() < until)
    {
        if (shouldStop && shouldStop())
            return;
        juce::Thread::sleep (20);
    }
}

// Each byte is read as Latin-1, so its value becomes the code point: 0xE9 gives é.
juce::String latin1 (const char* text)
{
    juce::String result;
    if (text == nullptr)
        return result;
    for (auto* p = text; *p != 0; ++p)
        result += juce::String::charToString ((juce::juce_wchar) (juce::uint8) *p);
    return result.trim();
}
} // namespace

juce::StringArray CdDrive::listDrives()
{
    juce::StringArray result;
    // addIfNotAlreadyThere keeps one entry per path.
    char** devices = cdio_get_devices (DRIVER_DEVICE);
    if (devices == nullptr)
        return result;
    for (char** d = devices; *d != nullptr; ++d)
        result.addIfNotAlreadyThere (juce::String::fromUTF8 (*d));
    cdio_free_device_list (devices);
    return result;
}

CdDrive::CdDrive (const juce::String& drivePath, Kind driveKind)
    : path (drivePath), kind (driveKind)
{
    open();
}

CdDrive::~CdDrive() { close(); }

// Any current handle is closed first, so calling this again reopens the drive. An empty path
// leaves the drive closed.
bool CdDrive::open()
{
    close();
    if (path.isEmpty())
        return false;
    handle = cdio_open (path.toRawUTF8(), driverFor (kind));
    return handle != nullptr;
}

void CdDrive::close()
{
    if (handle != nullptr)
        cdio_destroy (io (handle));
    handle = nullptr;
}

bool CdDrive::reopen() { return open(); }

bool CdDrive::isMediaPresent()
{
    if (handle == nullptr)
        return false;
    // An image has no unit to test, so an open image always counts as having its medium.
    if (kind != Kind::device)
        return true;
    if (mmc_test_unit_ready (io (handle), 0) == DRIVER_OP_SUCCESS)
        return true;
    // A drive that just got its disc answers "unit attention" once.
    return mmc_test_unit_ready (io (handle), 0) == DRIVER_OP_SUCCESS;
}

bool CdDrive::eject()
{
    if (kind != Kind::device)
        return false;
    // The handle is closed before the eject by path, so this object holds no handle afterwards.
    close();
    const bool ok = cdio_eject_media_drive (path.toRawUTF8()) == DRIVER_OP_SUCCESS;
    if (! ok)
        Log::warning ("cd", "the drive did not eject its disc");
    return ok;
}

DiscToc CdDrive::readToc()
{
    DiscToc toc;
    if (handle == nullptr)
        return toc;
    auto* p = io (handle);
    const track_t first = cdio_get_first_track_num (p);
    const track_t last = cdio_get_last_track_num (p);
    // A reversed range or more than 99 tracks gives an empty TOC. For example, first 1 and last
    // 100 gives a difference of 99, which is more than 98.
    if (first == CDIO_INVALID_TRACK || last == CDIO_INVALID_TRACK || last < first || last - first > 98)
        return toc;

    toc.firstTrack = first;
    toc.lastTrack = last;
    for (int t = first; t <= last; ++t)
    {
        const lsn_t start = cdio_get_track_lsn (p, (track_t) t);
        // One bad track start discards the whole TOC rather than returning part of it.
        if (start == CDIO_INVALID_LSN || start < 0)
            return {};
        DiscToc::Track track;
        track.number = t;
        track.start = start;
        track.audio = cdio_get_track_format (p, (track_t) t) == TRACK_FORMAT_AUDIO;
        toc.tracks.push_back (track);
    }
    const lsn_t leadOut = cdio_get_track_lsn (p, CDIO_CDROM_LEADOUT_TRACK);
    // A lead-out before the last track's start is impossible, so the TOC is discarded.
    if (leadOut == CDIO_INVALID_LSN || leadOut < toc.tracks.back().start)
        return {};
    toc.leadOut = leadOut;
    toc.dropImpossibleAudioTracks();
    return toc;
}

CdText CdDrive::readCdText()
{
    if (handle == nullptr)
        return {};
    // A drive hands out the raw packs, read by our own parser; libcdio's
    // image drivers have no packs and give what their cue or TOC sheet says.
    if (uint8_t* raw = cdio_get_cdtext_raw (io (handle)))
    {
        // The first two bytes give the pack data length without themselves, hence the +2: bytes
        // 0x01 0x22 give 290 + 2 = 292. The result is capped at largestCdText.
        const size_t length = std::min (largestCdText, (size_t) ((raw[0] << 8) | raw[1]) + 2);
        auto text = parseCdTextPacks (raw, length);
        cdio_free (raw);
        return text;
    }

    CdText text;
    cdtext_t* sheet = cdio_get_cdtext (io (handle));
    if (sheet == nullptr)
        return text;
    const track_t first = cdio_get_first_track_num (io (handle));
    const track_t last = cdio_get_last_track_num (io (handle));
    auto take = [&] (int track)
    {
        const auto title = latin1 (cdtext_get_const (sheet, CDTEXT_FIELD_TITLE, (track_t) track));
        const auto performer = latin1 (cdtext_get_const (sheet, CDTEXT_FIELD_PERFORMER, (track_t) track));
        if (title.isNotEmpty())
            text.titles[track] = title;
        if (performer.isNotEmpty())
            text.performers[track] = performer;
    };
    // Track 0 holds the album-wide title and performer.
    take (0);
    // Tracks above 99 are never taken, whatever range the sheet reports.
    if (first != CDIO_INVALID_TRACK && last != CDIO_INVALID_TRACK)
        for (int t = first; t <= last && t <= 99; ++t)
            take (t);
    return text;
}

CdDrive::Attempt CdDrive::readOnce (int firstSector, int count, int16_t* samples)
{
    Attempt attempt;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    if (handle == nullptr)
    {
        attempt.error = ErrorKind::gone;
        return attempt;
    }
    // errno is cleared so that classify sees only what this read set.
    errno = 0;
    driver_return_code_t code = DRIVER_OP_SUCCESS;
    if (kind == Kind::device)
    {
        code = cdio_read_audio_sectors (io (handle), samples, (lsn_t) firstSector, (uint32_t) count);
    }
    else
    {
        // libcdio's image drivers count a read that ends early as a success,
        // but fail one that finds no sector at all: so images are read a
        // sector at a time.
        for (int s = 0; s < count && code == DRIVER_OP_SUCCESS; ++s)
            code = cdio_read_audio_sector (io (handle), samples + (size_t) s * DiscSource::samplesPerSector, (lsn_t) (firstSector + s));
    }
    // Sense data from the drive is preferred when present, and errno is used otherwise.
    attempt.error = code == DRIVER_OP_MMC_SENSE_DATA ? classifySense (io (handle)) : classify (code, errno);
    // A cdrdao sheet's raw audio is big-endian, and libcdio hands it on as it is.
    if (kind == Kind::cdrdao && attempt.error == ErrorKind::none)
        for (size_t i = 0; i < (size_t) count * DiscSource::samplesPerSector; ++i)
            samples[i] = (int16_t) juce::ByteOrder::swap ((uint16_t) samples[i]);
    // The elapsed time feeds recover's quick-change test.
    attempt.milliseconds = juce::Time::getMillisecondCounterHiRes() - started;
    return attempt;
}

bool CdDrive::recover (const Attempt& attempt, bool& changeSeen, const DiscSource::StopCheck& shouldStop)
{
    switch (attempt.error)
    {
        // Other errors are retried at once. readAudio returns on success before reaching recover.
        case ErrorKind::none:
        case ErrorKind::other:
            return true;
        case ErrorKind::gone:
            for (int poll = 0; poll < mediaPolls; ++poll)
            {
                if (shouldStop && shouldStop())
                    return false;
                // Only a device is reopened on each poll; an image is not.
                if (kind == Kind::device && ! isOpen())
                    open();
                if (isOpen() && isMediaPresent())
                    return true;
                waitWithStop (mediaPollMs, shouldStop);
            }
            // After every poll has failed, about four seconds of waiting, the whole read is
            // abandoned.
            return false;
        case ErrorKind::changed:
        {
            if (changeSeen && attempt.milliseconds < quickChangeMs)
                return false;
            changeSeen = true;
            if (! reopen())
                return false;
            // Reading continues only if the reopened disc has the TOC the first readAudio stored;
            // another disc ends the read.
            return readToc() == keptToc;
        }
    }
    return false;
}

int CdDrive::readAudio (int firstSector, int count, int16_t* samples, const DiscSource::StopCheck& shouldStop)
{
    // A count of zero reads nothing and succeeds. A closed drive, a negative count or a negative
    // start fails with -1.
    if (handle == nullptr || count <= 0 || firstSector < 0)
        return count == 0 ? 0 : -1;
    // The TOC is stored on the first read, so that change recovery later has a reference to
    // compare with.
    if (! tocKept)
    {
        keptToc = readToc();
        tocKept = true;
    }

    auto stopping = [&] { return shouldStop && shouldStop(); };
    // This flag is shared by both phases, so a change seen during the whole-range reads makes a
    // quick second change during the per-sector reads end the read.
    bool changeSeen = false;
    for (int attempt = 0; attempt < wholeRangeAttempts && ! stopping(); ++attempt)
    {
        const auto result = readOnce (firstSector, count, samples);
        // Success here means every sector was read, so none are unreadable.
        if (result.error == ErrorKind::none)
            return 0;
        if (! recover (result, changeSeen, shouldStop))
            return -1;
    }

    // Sector by sector, so that one scratch costs only its own sectors.
    int unreadable = 0;
    // A sector reached after a stop request gets no attempts, so it is zeroed and counted as
    // unreadable.
    for (int s = 0; s < count; ++s)
    {
        auto* sector = samples + (size_t) s * DiscSource::samplesPerSector;
        bool ok = false;
        for (int attempt = 0; attempt < sectorAttempts && ! stopping(); ++attempt)
        {
            const auto result = readOnce (firstSector + s, 1, sector);
            if (result.error == ErrorKind::none)
            {
                ok = true;
                break;
            }
            if (! recover (result, changeSeen, shouldStop))
                return -1;
        }
        if (! ok)
        {
            // A failed sector becomes bytesPerSector zero bytes of silence.
            std::memset (sector, 0, DiscSource::bytesPerSector);
            ++unreadable;
        }
    }
    // Returns how many sectors were silenced; 0 means every sector was read.
    return unreadable;
}
} // namespace zelvo
