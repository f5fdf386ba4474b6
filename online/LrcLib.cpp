#include "online/LrcLib.h"

#include "online/JsonReply.h"
#include "online/LrcLibReplies.h"
#include "online/ServiceRequest.h"
#include "online/TitleText.h"

#include <cmath>

namespace zelvo
{
namespace
{
ServiceRequest lrcLibRequest (const std::function<bool()>& shouldStop)
{
    return ServiceRequest (WebService::lrcLib, RetryPolicy::lrcLib()).stoppingWhen (shouldStop);
}
} // namespace

LrcLib::LrcLib() = default;

LrcLib::~LrcLib()
{
    alive.clear();
    pool.stop();
}

void LrcLib::fetch (const juce::String& artist, const juce::String& title, const juce::String& album,
                    double durationSeconds, Callback callback)
{
    pool.add ([flag = alive.share(), artist, title, album, durationSeconds, callback = std::move (callback)] (const auto& shouldStop)
              {
                  auto result = lookUp (artist, title, album, durationSeconds, shouldStop);
                  if (shouldStop())
                      return;
                  LivenessFlag::post (flag, [callback, result] { callback (result.lyrics, result.busy); });
              });
}

juce::String LrcLib::cleanTitle (const juce::String& title)
{
    auto cleaned = title;
    while (titleText::takeBracketedEnding (cleaned).has_value())
        continue;
    return titleText::cutBeforeEach (cleaned, { " feat.", " ft.", " featuring " }).trim();
}

juce::String LrcLib::mainArtist (const juce::String& artist)
{
    return titleText::cutBeforeEach (artist, { ",", " & ", " x ", " feat.", " ft.", ";" }).trim();
}

LrcLib::Result LrcLib::lookUp (const juce::String& artist, const juce::String& title, const juce::String& album,
                               double durationSeconds, const std::function<bool()>& shouldStop)
{
    Result result;

    auto exact = webService::address (WebService::lrcLib, "/api/get")
                     .withParameter ("artist_name", artist)
                     .withParameter ("track_name", title)
                     .withParameter ("duration", juce::String ((juce::int64) std::llround (juce::jmax (0.0, durationSeconds))));
    if (album.isNotEmpty())
        exact = exact.withParameter ("album_name", album);

    const auto first = lrcLibRequest (shouldStop).get (exact);
    if (first.succeeded)
        result.lyrics = lrcLibReplies::readRecord (jsonReply::parse (first.reply.body));
    result.busy = first.unreachable;
    if (! result.lyrics.isEmpty() || (shouldStop != nullptr && shouldStop()))
    {
        result.busy = result.busy && result.lyrics.isEmpty();
        return result;
    }

    const auto search = webService::address (WebService::lrcLib, "/api/search")
                            .withParameter ("track_name", cleanTitle (title))
                            .withParameter ("artist_name", mainArtist (artist));
    const auto second = lrcLibRequest (shouldStop).get (search);
    result.busy = second.unreachable;
    if (! second.succeeded)
        return result;

    result.lyrics = lrcLibReplies::chooseFromSearch (jsonReply::parse (second.reply.body), durationSeconds);
    if (! result.lyrics.isEmpty())
        result.busy = false;
    return result;
}
} // namespace zelvo
