// The single-instance hand-over parser against a hostile sender: the bytes
// arrive in pieces of fuzzer-chosen sizes, and must amount to exactly what
// they amount to in one piece; every message handed on must be within the
// limit, hold no NUL and be text that reads back unchanged.
// Input: a byte choosing the message limit, a byte choosing how the bytes
// are cut into pieces, then the bytes.

#include "FuzzCheck.h"
#include "app/HandOverLimits.h"
#include "app/HandOverParser.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>

namespace
{
size_t limitFor (uint8_t selector)
{
    // Mostly small limits, which the fuzzer's short inputs can reach; the
    // real one now and then.
    return selector == 0xff ? zelvo::HandOverLimits().maxMessageBytes : (size_t) selector % 64;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const auto limit = limitFor (data[0]);
    const auto cutting = data[1];
    const std::string_view bytes (reinterpret_cast<const char*> (data + 2), size - 2);

    const auto whole = zelvo::HandOverParser::parse (bytes, limit);

    zelvo::HandOverParser parser (limit);
    std::vector<std::string> messages;
    size_t offset = 0;
    for (size_t piece = 0; offset < bytes.size(); ++piece)
    {
        // Piece sizes from 0 to 15 bytes, in a pattern the cutting byte picks.
        const auto length = std::min<size_t> ((cutting + piece * (cutting | 1)) % 16, bytes.size() - offset);
        parser.feed (bytes.data() + offset, length, messages);
        offset += length;
    }

    zelvo::fuzzCheck (messages == whole.messages);
    zelvo::fuzzCheck (parser.problem() == whole.problem);
    zelvo::fuzzCheck (parser.unfinishedBytes() == whole.unfinishedBytes);

    size_t consumed = 0;
    for (const auto& message : whole.messages)
    {
        zelvo::fuzzCheck (message.size() <= limit);
        zelvo::fuzzCheck (std::memchr (message.data(), 0, message.size()) == nullptr);
        zelvo::fuzzCheck (juce::String::fromUTF8 (message.data(), (int) message.size()).toStdString() == message);
        // Messages are the input's NUL-ended pieces, in order.
        zelvo::fuzzCheck (bytes.substr (consumed, message.size()) == message && bytes[consumed + message.size()] == 0);
        consumed += message.size() + 1;
    }

    if (whole.problem == zelvo::HandOverParser::Problem::none)
        zelvo::fuzzCheck (consumed + whole.unfinishedBytes == bytes.size());
    return 0;
}
