#pragma once

namespace zelvo
{
/** The four weights of the program's typeface. */
enum class FontWeight
{
    Regular = 0,
    Medium = 1,
    SemiBold = 2,
    Bold = 3
};
} // namespace zelvo
