/*
 * Gives each problem kind its user-facing words: notADatabase reads the same as damaged, and
 * unreadable falls through to the general opening failure, which statusLine extends.
 */
#include "library/DatabaseProblem.h"

namespace zelvo
{
juce::String DatabaseProblem::headline() const
{
    switch (kind)
    {
        case Kind::notADatabase:
        case Kind::damaged:       return "The library is damaged";
        case Kind::newerVersion:  return "The library is from a newer ZELVO";
        case Kind::upgradeFailed: return "Couldn't upgrade the library";
        case Kind::unreadable:    break;
    }
    return "Couldn't open the library";
}

juce::String DatabaseProblem::statusLine() const
{
    return headline() + " - nothing is saved to it";
}
} // namespace zelvo
