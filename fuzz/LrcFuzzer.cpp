// Reading lyrics from hostile text: an .lrc file beside a song, a lyrics tag,
// or a lyrics service's reply. Input: the text's bytes.
// Whatever they are, synced lines come out in time order, plain lyrics
// neither begin nor end with an empty line, no line holds a line break,
// and lineAt answers within the lines.

#include "FuzzCheck.h"
#include "online/Lyrics.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);
    const auto lyrics = zelvo::Lyrics::parse (text, "fuzz");
    const auto count = (int) lyrics.lines.size();

    for (int i = 0; i < count; ++i)
    {
        zelvo::fuzzCheck (! lyrics.lines[(size_t) i].text.containsChar ('\n'));
        if (lyrics.synced && i > 0)
            zelvo::fuzzCheck (lyrics.lines[(size_t) i - 1].time <= lyrics.lines[(size_t) i].time);
        if (! lyrics.synced)
            zelvo::fuzzCheck (lyrics.lines[(size_t) i].time == 0.0);
    }

    if (! lyrics.synced && count > 0)
        zelvo::fuzzCheck (lyrics.lines.front().text.isNotEmpty() && lyrics.lines.back().text.isNotEmpty());

    for (const double t : { -1.0, 0.0, 1.5, 62.5, 1.0e9 })
    {
        const auto index = lyrics.lineAt (t);
        zelvo::fuzzCheck (index >= -1 && index < count);
        zelvo::fuzzCheck (lyrics.synced || index == -1);
    }

    // The text form reads back as lyrics of the same kind.
    const auto again = zelvo::Lyrics::parse (lyrics.toText(), "fuzz");
    zelvo::fuzzCheck (again.synced == lyrics.synced || count == 0);
    return 0;
}
