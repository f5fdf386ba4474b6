/*
 * Builds CD-Text replies by hand and checks what parseCdTextPacks gets from them. A reply is a
 * 4-byte header, whose first two bytes give the length of everything after themselves, followed by
 * 18-byte packs. Each pack holds a type, a track number, a flags byte and 12 text bytes. The tests
 * cover text running across packs, the tab repeat, filtering by block and character set, Latin-1
 * decoding, and short or overstated lengths.
 */
#include "cd/CdText.h"
#include <gtest/gtest.h>
#include <vector>

namespace zelvo
{
namespace
{
// One pack to encode: type byte, track number, text, block number and the double-byte flag.
struct Pack
{
    int type;
    int track;
    std::string text; // exactly 12 bytes after padding with zeros
    int block = 0;
    bool doubleByte = false;
};

// Byte 3 holds the double-byte flag in its top bit and the block in bits 4 to 6; bytes 2, 16 and
// 17 stay zero.
std::vector<juce::uint8> reply (const std::vector<Pack>& packs)
{
    std::vector<juce::uint8> data (4, 0);
    for (const auto& p : packs)
    {
        juce::uint8 pack[18] = {};
        pack[0] = (juce::uint8) p.type;
        pack[1] = (juce::uint8) p.track;
        pack[3] = (juce::uint8) ((p.doubleByte ? 0x80 : 0) | (p.block << 4));
        for (size_t i = 0; i < 12 && i < p.text.size(); ++i)
            pack[4 + i] = (juce::uint8) p.text[i];
        data.insert (data.end(), pack, pack + 18);
    }
    // The length leaves out its own two bytes; one pack gives 4 + 18 - 2 = 20.
    const size_t length = data.size() - 2;
    data[0] = (juce::uint8) (length >> 8);
    data[1] = (juce::uint8) length;
    return data;
}

CdText parse (const std::vector<juce::uint8>& data) { return parseCdTextPacks (data.data(), data.size()); }

TEST (CdText, TextsRunAcrossPacksAndTracks)
{
    using namespace std::string_literals;
    // Texts run on from pack to pack. "Fir" in the track 0 pack ends in the track 1 pack as "First
    // Song", and each zero byte ends one track's text and starts the next. "  Third  " comes back
    // trimmed.
    const auto text = parse (reply ({
        { 0x80, 0, "My Album\0Fir"s },
        { 0x81, 0, "The Band\0\0\0\0"s },
        { 0x80, 1, "st Song\0Seco"s },
        { 0x80, 2, "nd\0  Third  "s },
        { 0x80, 3, "\0\0\0\0\0\0\0\0\0\0\0\0"s },
    }));
    EXPECT_EQ (text.title (0), "My Album");
    EXPECT_EQ (text.title (1), "First Song");
    EXPECT_EQ (text.title (2), "Second");
    EXPECT_EQ (text.title (3), "Third");
    EXPECT_EQ (text.performer (0), "The Band");
    EXPECT_TRUE (text.performer (1).isEmpty());
}

TEST (CdText, TabRepeatsThePreviousTracksText)
{
    using namespace std::string_literals;
    // After "A" for track 3, a lone tab stands for track 4 and repeats the previous track's text.
    const auto text = parse (reply ({ { 0x80, 3, "A\0\t\0"s } }));
    EXPECT_EQ (text.title (3), "A");
    EXPECT_EQ (text.title (4), "A");
}

TEST (CdText, OtherBlocksDoubleByteTextAndOtherTypesAreIgnored)
{
    using namespace std::string_literals;
    // Only block 0, single-byte, type 0x80 text ends up in titles, so exactly one title is kept.
    const auto text = parse (reply ({
        { 0x80, 1, "Kept\0"s },
        { 0x80, 2, "Japanese\0"s, 0, true },
        { 0x80, 3, "Block one\0"s, 1 },
        { 0x82, 4, "Songwriter\0"s },
    }));
    EXPECT_EQ (text.titles.size(), 1u);
    EXPECT_EQ (text.title (1), "Kept");
}

TEST (CdText, Latin1BytesBecomeTheirCharacters)
{
    using namespace std::string_literals;
    // A Latin-1 byte above 0x7f comes back as the same code point, encoded in UTF-8.
    const auto text = parse (reply ({ { 0x81, 1, "Bj\xf6rk\0"s } }));
    EXPECT_EQ (text.performer (1), juce::String (juce::CharPointer_UTF8 ("Bj\xc3\xb6rk")));
}

TEST (CdText, ShortOrOverstatedRepliesAreSafe)
{
    using namespace std::string_literals;
    auto data = reply ({ { 0x80, 1, "Title\0"s } });
    // One pack makes a 22-byte reply, so 21 bytes holds no whole pack; null data also gives empty
    // text.
    EXPECT_TRUE (parseCdTextPacks (data.data(), 21).isEmpty());
    EXPECT_TRUE (parseCdTextPacks (nullptr, 100).isEmpty());

    // A length beyond what came back is capped at what came back.
    data[0] = 0xff;
    // The header now claims 0xffff bytes, but parsing is capped at the 22 that are there, and the
    // title is still found.
    data[1] = 0xff;
    EXPECT_EQ (parse (data).title (1), "Title");
    // A partial pack at the end is not read.
    data.resize (data.size() - 1);
    // With one byte gone, the only pack is incomplete, so nothing is parsed.
    EXPECT_TRUE (parse (data).isEmpty());
}
} // namespace
} // namespace zelvo
