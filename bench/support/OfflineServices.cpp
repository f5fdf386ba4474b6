/*
 * Points each service variable at a closed local port, unless it is already set.
 */
#include "support/OfflineServices.h"

#include <cstdlib>

namespace zelvo::bench
{
void keepServicesOffline()
{
    for (const auto* variable : offlineServiceVariables)
        ::setenv (variable, "http://127.0.0.1:1", 0);
}
} // namespace zelvo::bench
