/*
 * Reads a Musepack file's sample-frame count through TagLib, returning nothing when TagLib cannot
 * read it.
 */
#include "metadata/MusepackLength.h"

#include "metadata/BoundedFileStream.h"
#include "metadata/TagLibSetup.h"

#include <mpcfile.h>

namespace zelvo
{
std::optional<juce::int64> MusepackLength::frames (const juce::File& file)
{
    // Any exception from TagLib or the stream becomes nothing rather than leaving this call.
    try
    {
        prepareTagLib();
        BoundedFileStream stream (file);
        if (! stream.isOpen())
            return std::nullopt;
        TagLib::MPC::File mpc (&stream, true);
        const auto* properties = mpc.isValid() ? mpc.audioProperties() : nullptr;
        if (properties == nullptr || properties->sampleFrames() == 0)
            return std::nullopt;
        return (juce::int64) properties->sampleFrames();
    }
    catch (...)
    {
        return std::nullopt;
    }
}
} // namespace zelvo
