/*
 * Changes environment variables for one scope. set and unset first record a name's value before
 * its first change, or that it was absent. The destructor then sets each recorded name back to its
 * old value, or unsets it when it had none.
 */
#include "support/ScopedEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace zelvo::test
{
ScopedEnvironment::~ScopedEnvironment()
{
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->second)
            ::setenv (it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv (it->first.c_str());
    }
}

void ScopedEnvironment::remember (const std::string& name)
{
    // A name already recorded keeps its first value, so set("A","1").set("A","2") still restores
    // what A held before both.
    const bool known = std::any_of (saved.begin(), saved.end(), [&] (const auto& e) { return e.first == name; });
    if (known)
        return;

    const char* value = std::getenv (name.c_str());
    saved.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
}

ScopedEnvironment& ScopedEnvironment::set (const std::string& name, const std::string& value)
{
    remember (name);
    ::setenv (name.c_str(), value.c_str(), 1);
    return *this;
}

ScopedEnvironment& ScopedEnvironment::unset (const std::string& name)
{
    remember (name);
    ::unsetenv (name.c_str());
    return *this;
}
} // namespace zelvo::test
