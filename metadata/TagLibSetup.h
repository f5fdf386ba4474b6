#pragma once

namespace zelvo
{
/** Makes TagLib ready for use from any number of threads: registers the
    file types it does not know by name (TagFileTypeResolver) and builds the
    key tables it would otherwise fill, unguarded, on first use. Runs its work
    once per process; every entry point that opens files calls it first. */
void prepareTagLib();
} // namespace zelvo
