#include "app/HandOverParser.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zelvo
{
namespace
{
// The well-formed UTF-8 sequences by their first byte: how many bytes
// follow, and the range of the second, which rules out overlong forms,
// surrogates and code points past U+10FFFF. Every later byte is 80..BF.
struct Sequence
{
    unsigned char firstLow, firstHigh;
    int following;
    unsigned char secondLow, secondHigh;
};

constexpr Sequence sequences[] {
    { 0xc2, 0xdf, 1, 0x80, 0xbf },
    { 0xe0, 0xe0, 2, 0xa0, 0xbf },
    { 0xe1, 0xec, 2, 0x80, 0xbf },
    { 0xed, 0xed, 2, 0x80, 0x9f },
    { 0xee, 0xef, 2, 0x80, 0xbf },
    { 0xf0, 0xf0, 3, 0x90, 0xbf },
    { 0xf1, 0xf3, 3, 0x80, 0xbf },
    { 0xf4, 0xf4, 3, 0x80, 0x8f },
};

// Only well-formed text is handed on, so that every message reads back as
// exactly the text that was sent.
bool isValidUtf8 (std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*> (text.data());
    const auto* const end = p + text.size();

    while (p < end)
    {
        const auto lead = *p++;
        if (lead < 0x80)
            continue;

        const auto* s = std::find_if (std::begin (sequences), std::end (sequences),
                                      [lead] (const Sequence& q) { return lead >= q.firstLow && lead <= q.firstHigh; });
        if (s == std::end (sequences) || end - p < s->following || *p < s->secondLow || *p > s->secondHigh)
            return false;

        for (int i = 1; i < s->following; ++i)
            if ((p[i] & 0xc0) != 0x80)
                return false;
        p += s->following;
    }
    return true;
}
} // namespace

HandOverParser::HandOverParser (size_t maxMessageBytes)
    : maxBytes (maxMessageBytes)
{
}

void HandOverParser::feed (const char* data, size_t size, std::vector<std::string>& messages)
{
    while (size > 0 && stoppedBy == Problem::none)
    {
        const auto* end = static_cast<const char*> (std::memchr (data, 0, size));
        const auto length = end != nullptr ? (size_t) (end - data) : size;

        if (unfinished.size() + length > maxBytes)
        {
            stoppedBy = Problem::tooLong;
            unfinished.clear();
            return;
        }

        unfinished.append (data, length);
        if (end == nullptr)
            return;

        if (! isValidUtf8 (unfinished))
        {
            stoppedBy = Problem::notUtf8;
            unfinished.clear();
            return;
        }

        messages.push_back (std::move (unfinished));
        unfinished.clear();
        data += length + 1;
        size -= length + 1;
    }
}

HandOverParser::Result HandOverParser::parse (std::string_view bytes, size_t maxMessageBytes)
{
    HandOverParser parser (maxMessageBytes);
    Result result;
    parser.feed (bytes.data(), bytes.size(), result.messages);
    result.problem = parser.problem();
    result.unfinishedBytes = parser.unfinishedBytes();
    return result;
}

} // namespace zelvo
