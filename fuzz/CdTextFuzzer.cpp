// Reading CD-Text as a drive returns it: any bytes, any stated length.
// Input: the reply, header included.

#include "cd/CdText.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = zelvo::parseCdTextPacks (data, size);

    // Each 18-byte pack carries twelve text bytes, and each byte ends at
    // most one string, so no reply gives more texts than that.
    const size_t packs = size >= 4 ? (size - 4) / 18 : 0;
    if (text.titles.size() + text.performers.size() > packs * 12)
        __builtin_trap();
    for (const auto* texts : { &text.titles, &text.performers })
        for (const auto& [track, value] : *texts)
            if (value.isEmpty() || value != value.trim() || track < 0 || (size_t) track > 127 + packs * 12)
                __builtin_trap();
    return 0;
}
