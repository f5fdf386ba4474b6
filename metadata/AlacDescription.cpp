#include "metadata/AlacDescription.h"

#include <vector>

namespace zelvo
{
namespace
{
struct Box
{
    long long offset = 0;
    long long length = 0; // header included
    int headerSize = 8;
};

// The boxes directly inside [start, end) whose four-character type is `type`.
std::vector<Box> childBoxes (TagLib::File& file, long long start, long long end, const char* type)
{
    std::vector<Box> found;
    for (long long offset = start; offset + 8 <= end;)
    {
        file.seek ((long) offset);
        const auto header = file.readBlock (16);
        if (header.size() < 8)
            break;

        long long length = header.toUInt (0U);
        int headerSize = 8;
        if (length == 1 && header.size() >= 16)
        {
            length = header.toLongLong (8U);
            headerSize = 16;
        }
        else if (length == 0)
            length = end - offset;
        if (length < 8 || offset + length > end)
            break;

        if (header.mid (4, 4) == type)
            found.push_back ({ offset, length, headerSize });
        offset += length;
    }
    return found;
}

// The boxes at the end of `path`, following every box of each type on the way.
std::vector<Box> boxesAt (TagLib::File& file, std::initializer_list<const char*> path)
{
    std::vector<Box> level { { -8, file.length() + 8, 8 } }; // the whole file, as if boxed
    for (const auto* type : path)
    {
        std::vector<Box> next;
        for (const auto& parent : level)
            for (const auto& child : childBoxes (file, parent.offset + parent.headerSize, parent.offset + parent.length, type))
                next.push_back (child);
        level = std::move (next);
    }
    return level;
}
} // namespace

std::optional<AlacDescription> AlacDescription::read (TagLib::MP4::File& file)
{
    // Offsets within "stsd": the sample entry's format at 20, the nested
    // "alac" box at 56, and in its configuration the channel count at 73, the
    // average bit rate at 80 and the sample rate at 84.
    for (const auto& stsd : boxesAt (file, { "moov", "trak", "mdia", "minf", "stbl", "stsd" }))
    {
        file.seek ((long) stsd.offset);
        const auto data = file.readBlock ((unsigned long) std::min<long long> (stsd.length, 256));
        if (data.size() < 88 || data.mid (20, 4) != "alac" || data.mid (56, 4) != "alac")
            continue;

        AlacDescription description;
        description.channels = (unsigned char) data.at (73);
        description.bitrate = (int) (data.toUInt (80U) / 1000);
        description.sampleRate = (int) data.toUInt (84U);
        if (description.sampleRate > 0 && description.channels > 0)
            return description;
    }
    return std::nullopt;
}
} // namespace zelvo
