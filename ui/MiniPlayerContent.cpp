#include "ui/MiniPlayerContent.h"

#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

namespace zelvo
{
MiniPlayer::Content::Content (Player& p, std::function<void()> onBack)
    : player (p), backButton ("Back to the full window", Icons::openInFull)
{
    backButton.setWantsKeyboardFocus (false);
    backButton.onClick = std::move (onBack);
    addAndMakeVisible (backButton);
    player.addChangeListener (this);
    Theme::get().changes().addChangeListener (this);
}

MiniPlayer::Content::~Content()
{
    Theme::get().changes().removeChangeListener (this);
    player.removeChangeListener (this);
}

void MiniPlayer::Content::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void MiniPlayer::Content::resized()
{
    auto area = getLocalBounds().reduced (12);
    const auto buttonRow = area.removeFromBottom (36);
    backButton.setBounds (buttonRow.withSizeKeepingCentre (juce::jmin (buttonRow.getWidth(), backButton.idealWidth()), 36));

    area.removeFromBottom (6);
    const auto lines = area.withSizeKeepingCentre (area.getWidth(), juce::jmin (area.getHeight(), 44));
    titleArea = lines.withHeight (24);
    artistArea = lines.withTrimmedTop (24).withHeight (20);
}

void MiniPlayer::Content::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    g.fillAll (palette.background);

    const auto song = player.currentSongInfo();

    g.setColour (palette.text);
    g.setFont (theme.font (15.0f, FontWeight::Medium));
    g.drawText (song ? song->title : juce::String ("Nothing playing"), titleArea, juce::Justification::centredLeft, true);

    if (! song)
        return;

    g.setColour (palette.textDim);
    g.setFont (theme.font (12.5f, FontWeight::Regular));
    g.drawText (song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist"), artistArea,
                juce::Justification::centredLeft, true);
}
} // namespace zelvo
