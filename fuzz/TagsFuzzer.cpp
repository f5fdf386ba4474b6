// Tag and picture reading from a damaged or hostile music file, through the
// entry points the scanner, the song editor and the lyrics page use.
// Input: one byte choosing the file type (FuzzFormats), then the file.

#include "FuzzFormats.h"
#include "FuzzInputFile.h"

#include "metadata/Tags.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const auto extension = zelvo::FuzzFormats::pick (data[0]);
    const auto file = zelvo::FuzzInputFile::write (data + 1, size - 1, extension);

    zelvo::SongTags tags;
    zelvo::readTags (file, tags, true);
    zelvo::readEmbeddedPicture (file);
    zelvo::readSyncedLyrics (file);
    return 0;
}
