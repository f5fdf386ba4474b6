#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvo
{
/** SHA-1 (FIPS 180-4), fed in pieces. Only used to name discs the way
    MusicBrainz does; nothing here is a security measure. */
class Sha1
{
public:
    using Digest = std::array<uint8_t, 20>;

    Sha1();
    void update (const void* data, size_t size);
    /** The digest of everything fed; the object must not be fed afterwards. */
    Digest finish();

    static Digest of (const void* data, size_t size);

private:
    void processBlock (const uint8_t* block);

    std::array<uint32_t, 5> state;
    std::array<uint8_t, 64> buffer {};
    size_t buffered = 0;
    uint64_t totalBytes = 0;
};
} // namespace zelvo
