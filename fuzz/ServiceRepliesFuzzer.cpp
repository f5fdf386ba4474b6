// The online services' replies from a hostile or broken server: any body,
// read as JSON by each of the program's readers. Input: a byte choosing the
// reader (LRCLIB record, LRCLIB search, Deezer, iTunes, Last.fm), then the body.
// Whatever they send, image addresses taken from a reply are web addresses,
// lyrics come out well formed, and ranking the candidates keeps its order.

#include "FuzzCheck.h"
#include "online/CoverMatching.h"
#include "online/CoverReplies.h"
#include "online/JsonReply.h"
#include "online/LastFmReplies.h"
#include "online/LrcLibReplies.h"
#include "online/WebService.h"

namespace
{
void checkLyrics (const zelvo::Lyrics& lyrics)
{
    for (size_t i = 1; lyrics.synced && i < lyrics.lines.size(); ++i)
        zelvo::fuzzCheck (lyrics.lines[i - 1].time <= lyrics.lines[i].time);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    const juce::MemoryBlock body (data + 1, size - 1);
    const auto reply = zelvo::jsonReply::parse (body);

    switch (data[0] % 5)
    {
        case 0:
            checkLyrics (zelvo::lrcLibReplies::readRecord (reply));
            break;
        case 1:
            checkLyrics (zelvo::lrcLibReplies::chooseFromSearch (reply, 200.0));
            break;
        case 2:
        case 3:
        {
            std::vector<zelvo::CoverCandidate> candidates;
            const bool usable = data[0] % 5 == 2 ? zelvo::coverReplies::readDeezer (reply, candidates)
                                                 : zelvo::coverReplies::readITunes (reply, candidates);
            zelvo::fuzzCheck (usable || candidates.empty());
            for (const auto& c : candidates)
                zelvo::fuzzCheck (zelvo::webService::isWebAddress (c.imageUrl));

            const auto before = candidates.size();
            zelvo::coverMatching::rank (candidates, "Seed Artist feat. Guest", "Seed Title (Club Remix)", 200.0);
            zelvo::fuzzCheck (candidates.size() <= before);
            for (size_t i = 1; i < candidates.size(); ++i)
                zelvo::fuzzCheck (candidates[i - 1].score >= candidates[i].score);
            break;
        }
        default:
        {
            const auto tracks = zelvo::lastFmReplies::readSimilarTracks (reply);
            juce::ignoreUnused (tracks, zelvo::lastFmReplies::errorCode (reply));
            break;
        }
    }
    return 0;
}
