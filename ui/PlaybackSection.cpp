#include "ui/PlaybackSection.h"

#include "playback/Player.h"

namespace zelvo
{
PlaybackSection::PlaybackSection (Player& playerToUse)
    : SettingsSection ("Playback and analysis", {}), player (playerToUse), settings (playerToUse.settings())
{
    addToggle (keylock, "Keylock: keep the pitch when changing speed", [this] (bool on) { player.setKeylock (on); });
    addToggle (analysis, "Analyse BPM and key for the whole library in the background", [this] (bool on) {
        setBooleanSetting (settings, settingKeys::analysisBackground, on);
        player.analysisQueue().setBackgroundEnabled (on);
        if (on)
            player.analysisQueue().notify();
    });
    addToggle (lyrics, "Look up lyrics online (LRCLIB) when a song has none",
               [this] (bool on) { setBooleanSetting (settings, settingKeys::lyricsOnline, on); });
    addToggle (covers, "Find covers online (Deezer, iTunes) for every song in the library that has none, in the background",
               [this] (bool on) { setBooleanSetting (settings, settingKeys::coversOnline, on); });
}

void PlaybackSection::refresh()
{
    analysis.setToggleState (settings.getBool (settingKeys::analysisBackground), juce::dontSendNotification);
    lyrics.setToggleState (settings.getBool (settingKeys::lyricsOnline), juce::dontSendNotification);
    covers.setToggleState (settings.getBool (settingKeys::coversOnline), juce::dontSendNotification);
    refreshPlayerState();
}

void PlaybackSection::refreshPlayerState()
{
    keylock.setToggleState (player.isKeylockOn(), juce::dontSendNotification);
}

void PlaybackSection::setAnalysisLine (const juce::String& line)
{
    if (line != analysisText)
    {
        analysisText = line;
        repaint (analysisArea);
    }
}

int PlaybackSection::layOutBody (juce::Rectangle<int> area)
{
    const int width = area.getWidth();
    auto flex = column();
    flex.items.add (item (keylock, width, rowHeight));
    flex.items.add (item (analysis, width, rowHeight, 8));
    flex.items.add (space (textWidth(), statusHeight, 8));
    const int statusIndex = flex.items.size() - 1;
    flex.items.add (item (lyrics, width, rowHeight, 4));
    flex.items.add (item (covers, width, rowHeight, 8));

    const int bottom = layOutColumn (flex, area);
    analysisArea = flex.items[statusIndex].currentBounds.toNearestInt();
    return bottom;
}

void PlaybackSection::paintBody (juce::Graphics& g)
{
    paintStatusLine (g, analysisArea, analysisText);
}
} // namespace zelvo
