#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelvo::test
{
/** Sets or unsets environment variables for one scope and restores them after. */
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    ScopedEnvironment& set (const std::string& name, const std::string& value);
    ScopedEnvironment& unset (const std::string& name);

private:
    void remember (const std::string& name);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
} // namespace zelvo::test
