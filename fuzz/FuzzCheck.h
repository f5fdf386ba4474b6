#pragma once

namespace zelvo
{
/** Stops the fuzzer on the spot when a property every input must keep is
    broken: a trap, so that the input is kept as a crash. */
inline void fuzzCheck (bool condition)
{
    if (! condition)
        __builtin_trap();
}
} // namespace zelvo
