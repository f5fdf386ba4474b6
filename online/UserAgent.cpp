/*
 * Builds the User-Agent header line for a service, in one of three spacings around the program's
 * web address.
 */
#include "online/UserAgent.h"

namespace zelvo::userAgent
{
const char* const productWebAddress = "https://github.com/zelvo-player/zelvo";

juce::String headerLine (WebService service)
{
    const juce::String product ("User-Agent: ZELVO/1.0");
    switch (service)
    {
        case WebService::lastFm:
            return product;
        case WebService::musicBrainz:
        case WebService::coverArtArchive:
            return product + " ( " + productWebAddress + " )";
        case WebService::lrcLib:
        case WebService::deezer:
        case WebService::iTunes:
            // These services share the plain form below with its parentheses and no blanks inside.
            break;
    }
    return product + " (" + productWebAddress + ")";
}
} // namespace zelvo::userAgent
