/*
 * Tests jsonReply, which parses service replies and reads fields only when they have the expected
 * JSON type. A wrong type, a missing key or a non-object input gives an empty or default value
 * instead of a conversion. Broken text, invalid UTF-8 and nesting deeper than maxDepth all parse
 * as void.
 */
#include "online/JsonReply.h"

#include <gtest/gtest.h>

namespace zelvo
{
TEST (JsonReply, FieldsReadOnlyAsTheirType)
{
    // Typed reads: text only reads strings, number reads integers and doubles but not a numeric
    // string (the default -1 comes back), flag reads only booleans, and object and array each
    // accept only their own kind, with null counting as an empty array.
    const auto v = jsonReply::parse (juce::String (R"({"s":"text","n":12.5,"i":3,"b":true,"o":{"x":1},"a":[1,2],"ns":"7","nul":null})"));
    ASSERT_TRUE (v.isObject());
    EXPECT_EQ (jsonReply::text (v, "s"), "text");
    EXPECT_EQ (jsonReply::text (v, "n"), "");
    EXPECT_EQ (jsonReply::text (v, "missing"), "");
    EXPECT_DOUBLE_EQ (jsonReply::number (v, "n"), 12.5);
    EXPECT_DOUBLE_EQ (jsonReply::number (v, "i"), 3.0);
    EXPECT_DOUBLE_EQ (jsonReply::number (v, "ns", -1), -1.0);
    EXPECT_TRUE (jsonReply::flag (v, "b"));
    EXPECT_FALSE (jsonReply::flag (v, "i"));
    EXPECT_TRUE (jsonReply::object (v, "o").isObject());
    EXPECT_TRUE (jsonReply::object (v, "a").isVoid());
    EXPECT_EQ (jsonReply::array (v, "a").size(), 2);
    EXPECT_EQ (jsonReply::array (v, "o").size(), 0);
    EXPECT_EQ (jsonReply::array (v, "nul").size(), 0);

    // Reading fields of something that is not an object gives nothing.
    const juce::var number (5);
    EXPECT_EQ (jsonReply::text (number, "s"), "");
    EXPECT_EQ (jsonReply::array (juce::var(), "a").size(), 0);
}

TEST (JsonReply, BrokenRepliesParseAsVoid)
{
    for (auto body : { "", "<html>502 Bad Gateway</html>", "{\"a\":", "[1,2", "{\"a\":\"unterminated}" })
        EXPECT_TRUE (jsonReply::parse (juce::String (body)).isVoid()) << body;

    // The MemoryBlock overload must also give void when the string holds bytes that are not valid
    // UTF-8.
    const char invalidUtf8[] = { '{', '"', 'a', '"', ':', '"', (char) 0xff, (char) 0xfe, '"', '}' };
    EXPECT_TRUE (jsonReply::parse (juce::MemoryBlock (invalidUtf8, sizeof (invalidUtf8))).isVoid());
}

TEST (JsonReply, DeepNestingIsRefusedBeforeParsing)
{
    // 100000 levels of nesting are refused, while exactly maxDepth levels still parse. The depth
    // count skips brackets inside strings, so 1000 of them in a value parse fine.
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    EXPECT_TRUE (jsonReply::parse (deep).isVoid());

    const auto fine = juce::String::repeatedString ("[", jsonReply::maxDepth) + juce::String::repeatedString ("]", jsonReply::maxDepth);
    EXPECT_TRUE (jsonReply::parse (fine).isArray());

    // Brackets inside strings are text, not nesting.
    const auto inString = "{\"a\":\"" + juce::String::repeatedString ("[", 1000) + "\"}";
    EXPECT_EQ (jsonReply::text (jsonReply::parse (inString), "a").length(), 1000);
}
} // namespace zelvo
