/*
 * Checks how a command line is taken apart into file and folder names and how argument lists are
 * joined back into one. Tokenising splits at whitespace, keeps double-quoted text together even
 * mid-token, and leaves the quotes in each token. Unquoting then strips one surrounding pair.
 * existingItems combines both steps and keeps, in command-line order, only the tokens that name an
 * existing file or folder, resolving relative ones against a given folder. Its time must grow
 * linearly with length, and a line built by joinArguments must name exactly what existingItems
 * finds.
 */
#include "app/CommandLine.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zelvo
{
namespace
{
// One Tokenising case: the raw line and the exact tokens expected, quote characters included.
struct TokenCase
{
    const char* commandLine;
    std::vector<std::string> tokens;
};

class Tokenising : public ::testing::TestWithParam<TokenCase> {};

TEST_P (Tokenising, SplitsAtWhitespaceAndKeepsQuotedText)
{
    const auto& c = GetParam();
    const auto tokens = tokeniseCommandLine (juce::String::fromUTF8 (c.commandLine));

    // Tokens are compared as std::string vectors so that gtest can print both sides on a mismatch.
    std::vector<std::string> actual;
    for (const auto& t : tokens)
        actual.push_back (t.toStdString());

    EXPECT_EQ (actual, c.tokens);
}

// The cases show several rules. Empty or whitespace-only input gives no tokens. Double quotes
// protect spaces even in the middle of a token. An unterminated quote runs to the end of the line.
// Single quotes do not group, so "'/single quoted.mp3'" splits in two.
INSTANTIATE_TEST_SUITE_P (Cases, Tokenising, ::testing::Values (
    TokenCase { "", {} },
    TokenCase { "   \t\r\n ", {} },
    TokenCase { "/a.mp3", { "/a.mp3" } },
    TokenCase { "/a.mp3 /b.mp3", { "/a.mp3", "/b.mp3" } },
    TokenCase { "  /a.mp3\t\t/b.mp3\r\n/c.mp3  ", { "/a.mp3", "/b.mp3", "/c.mp3" } },
    TokenCase { "\"/music/my song.mp3\" /b.mp3", { "\"/music/my song.mp3\"", "/b.mp3" } },
    TokenCase { "/x/\"a b\".mp3", { "/x/\"a b\".mp3" } },
    TokenCase { "\"unterminated quote here", { "\"unterminated quote here" } },
    TokenCase { "'/single quoted.mp3'", { "'/single", "quoted.mp3'" } },
    TokenCase { "\"\"", { "\"\"" } }));

struct UnquoteCase
{
    const char* token;
    const char* expected;
};

class Unquoting : public ::testing::TestWithParam<UnquoteCase> {};

// The cases show which quotes are stripped. A matching pair of either quote kind goes, and so does
// a lone leading quote. A lone trailing quote stays. A lone quote or an empty pair gives an empty
// string.
TEST_P (Unquoting, StripsOneSurroundingPair)
{
    EXPECT_EQ (unquoteToken (GetParam().token).toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, Unquoting, ::testing::Values (
    UnquoteCase { "/plain.mp3", "/plain.mp3" },
    UnquoteCase { "\"/q.mp3\"", "/q.mp3" },
    UnquoteCase { "'/q.mp3'", "/q.mp3" },
    UnquoteCase { "\"/open.mp3", "/open.mp3" },
    UnquoteCase { "/close.mp3\"", "/close.mp3\"" },
    UnquoteCase { "\"", "" },
    UnquoteCase { "\"\"", "" }));

TEST (ExistingItems, TakesEveryTokenThatNamesAFileOrFolderInOrder)
{
    // The first file name and the folder name both hold a space, so they only survive tokenising
    // when quoted.
    test::TempFolder temp;
    const auto first = temp.file ("first song.mp3");
    const auto second = temp.file ("second.mp3");
    const auto folder = temp.file ("a folder");
    first.replaceWithText ("x");
    second.replaceWithText ("x");
    folder.createDirectory();

    // Wraps a full path in double quotes so that a path with a space stays one token.
    const auto q = [] (const juce::File& f) { return f.getFullPathName().quoted(); };
    // This file is never created, so its token names nothing and must be dropped.
    const auto missing = temp.file ("missing.mp3").getFullPathName();

    struct Case
    {
        juce::String commandLine;
        juce::Array<juce::File> expected;
    };

    // The cases show that the order follows the command line and that missing names are dropped
    // while folders count. Single quotes are stripped before the lookup, and a bare name is
    // resolved against temp.path().
    const Case cases[] {
        { q (first) + " " + second.getFullPathName(), { first, second } },
        { second.getFullPathName() + " " + q (first), { second, first } },
        { missing + " " + second.getFullPathName(), { second } },
        { q (folder) + " " + second.getFullPathName(), { folder, second } },
        { q (folder), { folder } },
        { missing, {} },
        { "", {} },
        { first.getFullPathName(), {} }, // unquoted path with a space is two tokens naming nothing
        { "'" + second.getFullPathName() + "'", { second } },
        { "second.mp3", { second } },    // relative to the given folder
    };

    for (const auto& c : cases)
        EXPECT_EQ (existingItems (c.commandLine, temp.path()), c.expected) << c.commandLine;
}

TEST (ExistingItems, TakesALongCommandLineApartInTimeProportionalToItsLength)
{
    // The message thread takes command lines apart, so a long one must cost
    // time in proportion to its length, never to its square. Four times the
    // length may cost about four times as long, not sixteen; measured as a
    // ratio, so that a slow or loaded machine (or a sanitizer build) does not
    // matter. Each short token costs a look at the disk.
    test::TempFolder temp;
    // The real file at the end means every run must get past the long prefix to return exactly one
    // item.
    const auto song = temp.file ("song.mp3");
    song.replaceWithText ("x");

    // Takes the best of three runs, in milliseconds, to damp out scheduling noise.
    const auto fastest = [&] (const juce::String& start)
    {
        double best = 1.0e9;
        for (int run = 0; run < 3; ++run)
        {
            const auto began = juce::Time::getMillisecondCounterHiRes();
            EXPECT_EQ (existingItems (start + " " + song.getFullPathName(), temp.path()), juce::Array<juce::File> { song });
            best = std::min (best, juce::Time::getMillisecondCounterHiRes() - began);
        }
        // The floor also keeps the ratio below from dividing by zero.
        return std::max (best, 0.05); // below the timer's resolution both are "instant"
    };

    // Both shapes are the same length in bytes. For kb = 16, "/" plus 16384 x's is one token,
    // while 8192 copies of "x " give 8192 one-byte tokens.
    const std::pair<const char*, std::function<juce::String (int)>> shapes[] {
        { "one long token", [] (int kb) { return "/" + juce::String::repeatedString ("x", kb * 1024); } },
        { "many short tokens", [] (int kb) { return juce::String::repeatedString ("x ", kb * 512); } },
    };
    for (const auto& [name, make] : shapes)
    {
        const auto shorter = fastest (make (16));
        const auto longer = fastest (make (64));
        // Going from 16 to 64 KB, linear cost gives a ratio near 4 and quadratic cost near 16. The
        // limit of 10 passes the first and fails the second.
        EXPECT_LT (longer / shorter, 10.0) << name << ": " << shorter << " ms, then " << longer << " ms";
    }
}

// joinArguments makes existing relative names absolute against the given folder and quotes the one
// with whitespace. An absolute path that doesn't exist and a missing relative name pass through
// unchanged.
TEST (JoinArguments, QuotesWhitespaceAndMakesExistingRelativePathsAbsolute)
{
    test::TempFolder temp;
    temp.file ("two words.flac").replaceWithText ("x");
    temp.file ("plain.flac").replaceWithText ("x");

    const auto joined = joinArguments ({ "two words.flac", "plain.flac", "/abs/x.mp3", "not-there.mp3" }, temp.path());

    EXPECT_EQ (joined, temp.file ("two words.flac").getFullPathName().quoted() + " "
                           + temp.file ("plain.flac").getFullPathName() + " /abs/x.mp3 not-there.mp3");

    // What the joined line names is what the receiving side finds.
    EXPECT_EQ (existingItems (joined, juce::File ("/")),
               (juce::Array<juce::File> { temp.file ("two words.flac"), temp.file ("plain.flac") }));
}
} // namespace
} // namespace zelvo
