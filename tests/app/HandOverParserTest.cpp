/*
 * Checks HandOverParser, which cuts a byte stream into NUL-ended UTF-8 messages no longer than a
 * limit. Each case is parsed whole through the static parse and again fed in pieces of 1, 3 and 7
 * bytes into one parser, and all runs must agree on messages, problem and unfinished byte count.
 * The cases show that after a problem, no later message is delivered and the unfinished count
 * reads 0. Messages finished before the problem are kept.
 */
#include "app/HandOverParser.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace zelvo
{
namespace
{
using namespace std::string_literals;
using Problem = HandOverParser::Problem;

// One parse case: a label for the test name, the raw bytes, the messages expected, the problem
// expected, and how many trailing bytes are still waiting for their NUL.
struct ParseCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;
    Problem problem;
    size_t unfinishedBytes;
};

// Lets gtest print a case by its label instead of dumping raw bytes that may not be valid UTF-8.
void PrintTo (const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

// The limit counts message bytes without the NUL: 16 x's pass and 17 fail, whether or not the NUL
// has arrived.
constexpr size_t limit = 16;

// The s suffix keeps embedded NULs in each std::string. For example, in "/a\0\"/b c\"\0/d" the
// trailing "/d" leaves 2 unfinished bytes.
const ParseCase parseCases[] {
    { "nothing", ""s, {}, Problem::none, 0 },
    { "no end yet", "/a.mp3"s, {}, Problem::none, 6 },
    { "one line", "/a.mp3\0"s, { "/a.mp3" }, Problem::none, 0 },
    { "empty line", "\0"s, { "" }, Problem::none, 0 },
    { "two lines and a start", "/a\0\"/b c\"\0/d"s, { "/a", "\"/b c\"" }, Problem::none, 2 },
    { "exactly the limit", std::string (limit, 'x') + '\0', { std::string (limit, 'x') }, Problem::none, 0 },
    { "one past the limit", std::string (limit + 1, 'x') + '\0', {}, Problem::tooLong, 0 },
    { "past the limit with no end", std::string (limit + 1, 'x'), {}, Problem::tooLong, 0 },
    { "lines before a long one count", "/a\0"s + std::string (limit + 1, 'x'), { "/a" }, Problem::tooLong, 0 },
    { "nothing after a problem", "\xff\0/a\0"s, {}, Problem::notUtf8, 0 },
    { "two, three and four byte characters", "/\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\0"s, { "/\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5" }, Problem::none, 0 },
    { "highest code point", "\xf4\x8f\xbf\xbf\0"s, { "\xf4\x8f\xbf\xbf" }, Problem::none, 0 },
    { "lone continuation byte", "\x80\0"s, {}, Problem::notUtf8, 0 },
    { "overlong slash", "\xc0\xaf\0"s, {}, Problem::notUtf8, 0 },
    { "overlong three bytes", "\xe0\x80\xaf\0"s, {}, Problem::notUtf8, 0 },
    { "overlong four bytes", "\xf0\x80\x80\xaf\0"s, {}, Problem::notUtf8, 0 },
    { "surrogate", "\xed\xa0\x80\0"s, {}, Problem::notUtf8, 0 },
    { "past U+10FFFF", "\xf4\x90\x80\x80\0"s, {}, Problem::notUtf8, 0 },
    { "cut-off character", "/\xe2\x82\0"s, {}, Problem::notUtf8, 0 },
    { "missing continuation", "\xc3/\0"s, {}, Problem::notUtf8, 0 },
};

class ParsingHandOvers : public ::testing::TestWithParam<ParseCase> {};

TEST_P (ParsingHandOvers, GiveTheSameMessagesHoweverTheBytesArrive)
{
    const auto& c = GetParam();

    const auto whole = HandOverParser::parse (c.bytes, limit);
    EXPECT_EQ (whole.messages, c.messages);
    EXPECT_EQ (whole.problem, c.problem);
    EXPECT_EQ (whole.unfinishedBytes, c.unfinishedBytes);

    // Characters and ends split across reads must not change anything.
    for (const size_t piece : { (size_t) 1, (size_t) 3, (size_t) 7 })
    {
        // Names the piece size in any failure inside this loop.
        SCOPED_TRACE ("pieces of " + std::to_string (piece));
        HandOverParser parser (limit);
        std::vector<std::string> messages;
        for (size_t at = 0; at < c.bytes.size(); at += piece)
            parser.feed (c.bytes.data() + at, std::min (piece, c.bytes.size() - at), messages);

        EXPECT_EQ (messages, c.messages);
        EXPECT_EQ (parser.problem(), c.problem);
        EXPECT_EQ (parser.unfinishedBytes(), c.unfinishedBytes);
    }
}

// The generator keeps only letters, digits and spaces from the label and turns spaces into
// underscores, because gtest parameter names allow only alphanumerics and underscores.
INSTANTIATE_TEST_SUITE_P (Cases, ParsingHandOvers, ::testing::ValuesIn (parseCases),
                          [] (const auto& testCase)
                          {
                              auto name = juce::String (testCase.param.name)
                                              .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

TEST (HandOverParser, TakesALongMessageByteByByteInLinearTime)
{
    // Byte by byte is how a client that dribbles sends; each byte must be
    // looked at once, not once per read.
    constexpr size_t size = 256 * 1024;
    const auto bytes = std::string (size, 'x') + '\0';

    // The limit equals the message size, so the single message sits exactly at the limit and is
    // accepted.
    HandOverParser parser (size);
    std::vector<std::string> messages;
    const auto began = juce::Time::getMillisecondCounterHiRes();
    for (const char& byte : bytes)
        parser.feed (&byte, 1, messages);

    // 262144 one-byte feeds within a second. Rescanning the held bytes on each feed would mean
    // about 3.4e10 byte looks.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - began, 1000.0);
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].size(), size);
}
} // namespace
} // namespace zelvo
