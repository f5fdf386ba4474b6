#pragma once

#include "online/CoverCandidate.h"

namespace zelvo
{
/** Reading the cover services' search replies into candidates. */
namespace coverReplies
{
/** The candidates of a Deezer search reply, in its order. False (the reply
    is unusable) when it is not an object or carries an error. Candidates
    without a large image at a web address are left out. */
bool readDeezer (const juce::var& reply, std::vector<CoverCandidate>& into);
/** The same for an iTunes Search reply; image addresses come from the 100-pixel one. */
bool readITunes (const juce::var& reply, std::vector<CoverCandidate>& into);
} // namespace coverReplies
} // namespace zelvo
