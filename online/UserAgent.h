#pragma once

#include "online/WebService.h"

namespace zelvo
{
namespace userAgent
{
/** The program's own web address, named to services in the User-Agent. */
extern const char* const productWebAddress;

/** The header line sent to the service: "User-Agent: ZELVO/1.0 (address)";
    MusicBrainz and the Cover Art Archive ask for the address set off by
    blanks inside the parentheses; Last.fm gets no comment at all. */
juce::String headerLine (WebService service);
} // namespace userAgent
} // namespace zelvo
