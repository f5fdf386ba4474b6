/*
 * Tests Lyrics: turning LRC or plain text into time-sorted lines, reading text that is not valid
 * UTF-8 as Latin-1, writing lines back with toText so they parse the same, finding the current
 * line with lineAt, and loadForFile's choice between a sidecar .lrc file and tags embedded in the
 * audio. The parse cases form a table of input text, expected synced flag and expected lines, each
 * checked under its own name. The file tests write a real WAV and its tags through TagLib.
 */
#include "online/Lyrics.h"
#include "support/TempFolder.h"
#include "support/WavWriter.h"

#include <gtest/gtest.h>

#include <fileref.h>
#include <tpropertymap.h>

namespace zelvo
{
namespace
{
using Lines = std::vector<Lyrics::Line>;

// Builds strings from UTF-8 bytes; the plain const char* constructor expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (Lyrics, StampsAndLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool synced;
        Lines lines;
    };
    // A fraction is read as decimal digits after either mark: [01:02:03] gives 60 + 2 + 0.03 =
    // 62.03, and [01:75.00] gives 60 + 75 = 135, with seconds not wrapped. Once any line has a
    // stamp, unstamped lines are dropped. Tags such as [ar:...] are not lines, and neither is a
    // bracketed word.
    const Case cases[] = {
        { "fraction with a dot", "[01:02.5]Line", true, { { 62.5, "Line" } } },
        { "no fraction", "[1:02]Line", true, { { 62.0, "Line" } } },
        { "colon as the fraction mark", "[01:02:03]Line", true, { { 62.03, "Line" } } },
        { "seconds past 59", "[01:75.00]Line", true, { { 135.0, "Line" } } },
        { "a fraction mark without digits", "[00:03.]Line", true, { { 3.0, "Line" } } },
        { "two stamps share the text", "[00:01.00][00:05.00]  Chorus  ", true, { { 1.0, "Chorus" }, { 5.0, "Chorus" } } },
        { "a stamp alone is an empty line", "[00:02.00]", true, { { 2.0, "" } } },
        { "text after a broken stamp stays text", "[00:01.00][0a:02]x", true, { { 1.0, "[0a:02]x" } } },
        { "stamps out of order are sorted, equal times keep their order",
          "[00:03.00]c\n[00:01.00]a1\n[00:02.00]b\n[00:01.00]a2", true,
          { { 1.0, "a1" }, { 1.0, "a2" }, { 2.0, "b" }, { 3.0, "c" } } },
        { "one stamped line among plain ones: only it stays", "plain\n[00:04.00]timed\nmore plain", true, { { 4.0, "timed" } } },
        { "tags are dropped", "[ar:Someone]\n[by:me]\n[00:01.00]x", true, { { 1.0, "x" } } },
        { "a word in brackets is a tag", "[Chorus]\nLa la", false, { { 0.0, "La la" } } },
        { "windows line ends and trimming", "  first  \r\n\r\nsecond\r\n", false, { { 0.0, "first" }, { 0.0, "" }, { 0.0, "second" } } },
        { "leading and trailing empty lines go, inner ones stay", "\n\n a \n\n\n b \n\n", false,
          { { 0.0, "a" }, { 0.0, "" }, { 0.0, "" }, { 0.0, "b" } } },
        { "no digits in the minutes is text", "[:01.00]x", false, { { 0.0, "[:01.00]x" } } },
        { "too many digits is no stamp", "[0000000001:00]x", false, { { 0.0, "[0000000001:00]x" } } },
        { "empty text", "", false, {} },
        { "only empty lines", "\n  \n\t\n", false, {} },
    };

    for (const auto& c : cases)
    {
        const auto lyrics = Lyrics::parse (utf8 (c.text), "Test");
        EXPECT_EQ (lyrics.synced, c.synced) << c.name;
        EXPECT_EQ (lyrics.source, "Test") << c.name;
        ASSERT_EQ (lyrics.lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i)
        {
            // Times are compared within 1e-9 because values like 62.03 are not exact in binary.
            EXPECT_NEAR (lyrics.lines[i].time, c.lines[i].time, 1e-9) << c.name << " line " << i;
            EXPECT_EQ (lyrics.lines[i].text, c.lines[i].text) << c.name << " line " << i;
        }
    }
}

TEST (Lyrics, TextThatIsNotUtf8IsReadAsLatin1)
{
    // As an .lrc file saved in a Latin code page arrives, its last byte cut.
    const char bytes[] = "[00:01.00]Caf\xe9\r\n[00:02.00]\xe2";
    // Taken in byte for byte, as the framework does with text it is handed
    // as UTF-8 (its checked builds stop at the check instead).
    const auto text = juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + sizeof (bytes) - 1));
    // Each byte becomes one character, so the expected texts are those characters in UTF-8, and
    // the cut final byte still gives a character.
    const auto lyrics = Lyrics::parse (text, "x");
    ASSERT_EQ (lyrics.lines.size(), 2u);
    EXPECT_EQ (lyrics.lines[0].text, utf8 ("Caf\xc3\xa9"));
    EXPECT_EQ (lyrics.lines[1].text, utf8 ("\xc3\xa2"));
}

TEST (Lyrics, ToTextWritesStampsThatReadBackTheSame)
{
    const auto synced = Lyrics::parse (utf8 ("[00:00.004]a\n[01:02.345]b \xc3\xa9\n[00:59.999]c\n[125:00.00]d\n[00:07]"), "x");
    // Output is sorted by time, with hundredths rounded: 0.004 gives 00.00, 2.345 gives 02.35, and
    // 59.999 carries into 01:00.00. Minutes past 99 keep all their digits, and the bare [00:07]
    // comes out as an empty line at 07.00.
    EXPECT_EQ (synced.toText(), utf8 ("[00:00.00]a\n[00:07.00]\n[01:00.00]c\n[01:02.35]b \xc3\xa9\n[125:00.00]d\n"));

    const auto again = Lyrics::parse (synced.toText(), "x");
    EXPECT_TRUE (again.synced);
    EXPECT_EQ (again.toText(), synced.toText());

    // Plain lyrics are written without stamps, each line followed by a newline, with the empty
    // inner line kept.
    const auto plain = Lyrics::parse ("one\n\ntwo", "x");
    EXPECT_EQ (plain.toText(), "one\n\ntwo\n");
    EXPECT_EQ (Lyrics::parse (plain.toText(), "x").lines, plain.lines);

    EXPECT_EQ (Lyrics().toText(), "");
}

TEST (Lyrics, LineAt)
{
    const auto synced = Lyrics::parse ("[00:10.00]a\n[00:20.00]b\n[00:20.00]b2\n[00:30.00]c", "x");
    struct Case
    {
        double time;
        int index;
    };
    // Before the first stamp the answer is -1, and past the last it stays on the last line. At the
    // shared 20 s stamp it is the later of the two lines (index 2).
    for (const auto& c : { Case { 0.0, -1 }, Case { 9.99, -1 }, Case { 10.0, 0 }, Case { 19.0, 0 },
                           Case { 20.0, 2 }, Case { 29.99, 2 }, Case { 30.0, 3 }, Case { 5000.0, 3 } })
        EXPECT_EQ (synced.lineAt (c.time), c.index) << c.time;

    // Unsynced or empty lyrics have no current line.
    EXPECT_EQ (Lyrics::parse ("plain\nlines", "x").lineAt (100.0), -1);
    EXPECT_EQ (Lyrics().lineAt (1.0), -1);
}

TEST (Lyrics, LoadForFileTakesTheSidecarFirstThenTheTags)
{
    test::TempFolder temp;
    const auto song = temp.file ("Song.wav");
    ASSERT_TRUE (test::writeWavFile (song, juce::AudioBuffer<float> (1, 4410), 44100.0));

    // A fresh WAV with neither a sidecar nor tags gives empty lyrics.
    EXPECT_TRUE (Lyrics::loadForFile (song).isEmpty());

    {
        // The braces end the FileRef once saved, before loadForFile reads the file again.
        TagLib::FileRef ref (song.getFullPathName().toRawUTF8());
        ASSERT_FALSE (ref.isNull());
        auto properties = ref.file()->properties();
        properties.replace ("LYRICS", TagLib::StringList (TagLib::String ("[00:01.00]embedded", TagLib::String::UTF8)));
        ref.file()->setProperties (properties);
        ASSERT_TRUE (ref.save());
    }
    const auto embedded = Lyrics::loadForFile (song);
    EXPECT_EQ (embedded.source, Lyrics::fromEmbedded);
    EXPECT_TRUE (embedded.synced); // embedded lyrics in LRC form are synced too
    ASSERT_EQ (embedded.lines.size(), 1u);
    EXPECT_EQ (embedded.lines[0].text, "embedded");

    // A sidecar with nothing in it passes the turn on.
    ASSERT_TRUE (temp.file ("Song.lrc").replaceWithText ("[ar:Nobody]\n"));
    EXPECT_EQ (Lyrics::loadForFile (song).source, Lyrics::fromEmbedded);

    // A sidecar with a timed line takes the place of the embedded tags.
    ASSERT_TRUE (temp.file ("Song.lrc").replaceWithText (utf8 ("[00:02.00]from the sidecar \xe2\x99\xaa\n")));
    const auto sidecar = Lyrics::loadForFile (song);
    EXPECT_EQ (sidecar.source, Lyrics::fromLrcFile);
    ASSERT_EQ (sidecar.lines.size(), 1u);
    EXPECT_EQ (sidecar.lines[0].text, utf8 ("from the sidecar \xe2\x99\xaa"));
}
} // namespace zelvo
