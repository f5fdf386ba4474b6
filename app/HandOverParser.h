#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelvo
{
/** Takes apart what a second start sends over the hand-over socket: command
    lines in UTF-8, each ended by a NUL byte (no command line can hold one).

    The bytes may arrive in pieces of any size; every byte is looked at once,
    so the work grows with the bytes and never with the number of pieces. A
    message longer than the limit, or one that is not valid UTF-8, stops the
    parser: the sender is not to be trusted with anything after it. No I/O
    and no shared state, so the parser can be driven by any byte source. */
class HandOverParser
{
public:
    enum class Problem
    {
        none,
        tooLong, // a message went past the limit before its end
        notUtf8  // a complete message that is not valid UTF-8
    };

    struct Result
    {
        std::vector<std::string> messages;
        Problem problem = Problem::none;
        size_t unfinishedBytes = 0; // bytes of a message whose end has not come yet
    };

    explicit HandOverParser (size_t maxMessageBytes);

    /** Takes the next bytes; each message they complete is added to `messages`. */
    void feed (const char* data, size_t size, std::vector<std::string>& messages);

    Problem problem() const noexcept { return stoppedBy; }
    size_t unfinishedBytes() const noexcept { return unfinished.size(); }

    /** Everything the bytes amount to when they arrive in one piece. */
    static Result parse (std::string_view bytes, size_t maxMessageBytes);

private:
    const size_t maxBytes;
    std::string unfinished;
    Problem stoppedBy = Problem::none;
};
} // namespace zelvo
