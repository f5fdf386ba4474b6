/*
 * Builds the playback settings section and keeps it in step with the Player. Transition and
 * levelling controls are never applied one field at a time: any change gathers every control of
 * its group into a Choices value and hands it to the player. refreshPlayerState then re-reads the
 * player, so values and enabled states show what it holds. The analysis, lyrics and covers toggles
 * write stored settings instead. layOutBody places rows in a flex column, then fits the rows
 * holding two controls side by side by hand.
 */
#include "ui/PlaybackSection.h"

#include "playback/Player.h"

namespace zelvo
{
PlaybackSection::PlaybackSection (Player& playerToUse)
    : SettingsSection ("Playback and analysis", {}), player (playerToUse), settings (playerToUse.settings())
{
    // Keylock goes straight to the player; refreshPlayerState reads it back later.
    addToggle (keylock, "Keylock: keep the pitch when changing speed", [this] (bool on) { player.setKeylock (on); });

    // Each transition control calls transitionsChanged, which rebuilds the whole Choices from all
    // four controls.
    addToggle (gapless, "Gapless playback", [this] (bool) { transitionsChanged(); });
    gapless.setTooltip ("Start the next song on the sample after the last one ends, as live albums and mixes need");
    addToggle (crossfade, "Crossfade", [this] (bool) { transitionsChanged(); });
    crossfade.setTooltip ("Fade each song out while the next fades in");
    crossfadeSeconds.setRange (SongTransitions::minCrossfadeSeconds, SongTransitions::maxCrossfadeSeconds, 1.0);
    crossfadeSeconds.setTextValueSuffix (" s");
    crossfadeSeconds.setTextBoxStyle (juce::Slider::TextBoxRight, true, 56, 24);
    crossfadeSeconds.setTooltip ("How long the crossfade lasts");
    // A drag applies once, when released, and the guard below skips changes while the mouse is
    // down; typed or keyboard changes apply at once.
    crossfadeSeconds.onDragEnd = [this] { transitionsChanged(); };
    crossfadeSeconds.onValueChange = [this] {
        if (! crossfadeSeconds.isMouseButtonDown())
            transitionsChanged();
    };
    addAndMakeVisible (crossfadeSeconds);
    addToggle (smart, "Smart transitions: no crossfade between an album's tracks played in order",
               [this] (bool) { transitionsChanged(); });
    smart.setTooltip ("With crossfade on, an album's tracks played in order still join without a gap");

    addAndMakeVisible (levellingLabel);
    // Item ids are the mode's value plus one, since a ComboBox id of 0 means nothing is selected.
    levellingMode.addItem ("Off", 1);
    levellingMode.addItem ("Track", 2);
    levellingMode.addItem ("Album", 3);
    levellingMode.addItem ("Auto", 4);
    levellingMode.setTooltip ("Play every song equally loud; Auto keeps an album's own dynamics while its tracks play in order");
    levellingMode.onChange = [this] { levellingChanged(); };
    addAndMakeVisible (levellingMode);
    addAndMakeVisible (referenceLabel);
    addLevellingSlider (reference, LoudnessLevelling::minReference, LoudnessLevelling::maxReference, " LUFS",
                        "How loud levelled songs play");
    addAndMakeVisible (preampLabel);
    addLevellingSlider (preamp, LoudnessLevelling::minPreamp, LoudnessLevelling::maxPreamp, " dB",
                        "A gain on top of the levelling; songs without a loudness figure yet play at it alone");
    addToggle (preferTags, "Prefer gain tags in files", [this] (bool) { levellingChanged(); });
    preferTags.setTooltip ("Use the ReplayGain or R128 gains written in a file rather than ZELVO's own measurement");
    addToggle (peakProtection, "Peak protection: never lift a song's true peak above -1 dBTP",
               [this] (bool) { levellingChanged(); });

    // Stores the setting and switches the background queue, calling notify only when it is turned
    // on.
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

// The analysis, lyrics and covers toggles come from stored settings; everything else comes from
// the player.
void PlaybackSection::refresh()
{
    analysis.setToggleState (settings.getBool (settingKeys::analysisBackground), juce::dontSendNotification);
    lyrics.setToggleState (settings.getBool (settingKeys::lyricsOnline), juce::dontSendNotification);
    covers.setToggleState (settings.getBool (settingKeys::coversOnline), juce::dontSendNotification);
    refreshPlayerState();
}

void PlaybackSection::refreshPlayerState()
{
    // Every set here uses dontSendNotification, so re-reading never fires the callbacks that would
    // call transitionsChanged or levellingChanged again.
    keylock.setToggleState (player.isKeylockOn(), juce::dontSendNotification);

    const auto& choices = player.transitions();
    gapless.setToggleState (choices.gapless, juce::dontSendNotification);
    crossfade.setToggleState (choices.crossfade, juce::dontSendNotification);
    crossfadeSeconds.setValue (choices.crossfadeSeconds, juce::dontSendNotification);
    smart.setToggleState (choices.smart, juce::dontSendNotification);
    // The length and smart transitions only matter with crossfade, so they are enabled only while
    // it is on.
    crossfadeSeconds.setEnabled (choices.crossfade);
    smart.setEnabled (choices.crossfade);

    const auto& levels = player.loudnessLevelling().choices();
    levellingMode.setSelectedId ((int) levels.mode + 1, juce::dontSendNotification);
    reference.setValue (levels.reference, juce::dontSendNotification);
    preamp.setValue (levels.preamp, juce::dontSendNotification);
    preferTags.setToggleState (levels.preferTags, juce::dontSendNotification);
    peakProtection.setToggleState (levels.peakProtection, juce::dontSendNotification);
    // The figures and options below only apply while levelling is on, so they are disabled in Off
    // mode.
    const bool on = levels.mode != LoudnessLevelling::Mode::off;
    for (juce::Component* c : { (juce::Component*) &reference, (juce::Component*) &preamp,
                                (juce::Component*) &preferTags, (juce::Component*) &peakProtection })
        c->setEnabled (on);
}

void PlaybackSection::addLevellingSlider (juce::Slider& slider, double low, double high, const juce::String& suffix,
                                          const juce::String& tooltip)
{
    // Both levelling sliders share the half-unit step, the right-hand text box and the
    // apply-on-release rule used for the crossfade length.
    slider.setRange (low, high, 0.5);
    slider.setTextValueSuffix (suffix);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, true, 88, 24);
    slider.setTooltip (tooltip);
    slider.onDragEnd = [this] { levellingChanged(); };
    // The lambda holds a reference to the member slider it was made for, so each slider checks its
    // own mouse state.
    slider.onValueChange = [this, &slider] {
        if (! slider.isMouseButtonDown())
            levellingChanged();
    };
    addAndMakeVisible (slider);
}

void PlaybackSection::levellingChanged()
{
    LoudnessLevelling::Choices choices;
    // The selected id minus one gives the mode; clamping turns id 0 (nothing selected) into off,
    // since 0 - 1 = -1 becomes 0.
    choices.mode = (LoudnessLevelling::Mode) juce::jlimit (0, 3, levellingMode.getSelectedId() - 1);
    choices.reference = reference.getValue();
    choices.preamp = preamp.getValue();
    choices.preferTags = preferTags.getToggleState();
    choices.peakProtection = peakProtection.getToggleState();
    player.setLevelling (choices);
    // Reading back updates the enabled states, so the reference slider, for example, greys out as
    // soon as Off is picked.
    refreshPlayerState();
}

void PlaybackSection::transitionsChanged()
{
    SongTransitions::Choices choices;
    choices.gapless = gapless.getToggleState();
    choices.crossfade = crossfade.getToggleState();
    choices.crossfadeSeconds = crossfadeSeconds.getValue();
    choices.smart = smart.getToggleState();
    player.setTransitions (choices);
    refreshPlayerState();
}

// Only a changed line triggers a repaint, and only of the status area that layOutBody recorded.
void PlaybackSection::setAnalysisLine (const juce::String& line)
{
    if (line != analysisText)
    {
        analysisText = line;
        repaint (analysisArea);
    }
}

// Rows that pair a label or switch with another control are reserved as empty spaces. Each row's
// index is taken right after it is added, and the controls are placed into those rows once the
// column is laid out.
int PlaybackSection::layOutBody (juce::Rectangle<int> area)
{
    const int width = area.getWidth();
    auto flex = column();
    flex.items.add (item (keylock, width, rowHeight));
    flex.items.add (item (gapless, width, rowHeight, 4));
    flex.items.add (space (width, rowHeight, 4));
    const int crossfadeIndex = flex.items.size() - 1;
    flex.items.add (item (smart, width, rowHeight, 4));
    flex.items.add (space (width, rowHeight, 8));
    const int levellingIndex = flex.items.size() - 1;
    flex.items.add (space (width, rowHeight, 4));
    const int referenceIndex = flex.items.size() - 1;
    flex.items.add (space (width, rowHeight, 4));
    const int preampIndex = flex.items.size() - 1;
    flex.items.add (item (preferTags, width, rowHeight, 4));
    flex.items.add (item (peakProtection, width, rowHeight, 4));
    flex.items.add (item (analysis, width, rowHeight, 8));
    // The analysis status line gets its own painted row, textWidth wide and statusHeight tall,
    // rather than a component.
    flex.items.add (space (textWidth(), statusHeight, 8));
    const int statusIndex = flex.items.size() - 1;
    flex.items.add (item (lyrics, width, rowHeight, 4));
    flex.items.add (item (covers, width, rowHeight, 8));

    // The rows' currentBounds are valid only after layOutColumn, so the placing by hand below must
    // follow it; its result is returned as the section's bottom.
    const int bottom = layOutColumn (flex, area);
    analysisArea = flex.items[statusIndex].currentBounds.toNearestInt();

    // The crossfade's switch and its length share a row.
    auto crossfadeRow = flex.items[crossfadeIndex].currentBounds.toNearestInt();
    // Worked: a 600 px row gives the switch 160 and the slider 280 of the remaining 440; a 300 px
    // row gives 160 and 140.
    crossfade.setBounds (crossfadeRow.removeFromLeft (juce::jmin (160, crossfadeRow.getWidth())));
    crossfadeSeconds.setBounds (crossfadeRow.removeFromLeft (juce::jmin (280, crossfadeRow.getWidth())).reduced (0, 4));

    // Each levelling figure shares a row with its name.
    const auto labelled = [&] (int index, juce::Label& label, juce::Component& control, int controlWidth)
    {
        auto row = flex.items[index].currentBounds.toNearestInt();
        label.setBounds (row.removeFromLeft (juce::jmin (160, row.getWidth())));
        // Each control is inset 4 px top and bottom so it sits shorter than its row; in a narrow
        // row the control shrinks to what is left.
        control.setBounds (row.removeFromLeft (juce::jmin (controlWidth, row.getWidth())).reduced (0, 4));
    };
    labelled (levellingIndex, levellingLabel, levellingMode, 160);
    labelled (referenceIndex, referenceLabel, reference, 320);
    labelled (preampIndex, preampLabel, preamp, 320);
    return bottom;
}

void PlaybackSection::paintBody (juce::Graphics& g)
{
    // Draws the line set by setAnalysisLine into the area recorded by the last layout.
    paintStatusLine (g, analysisArea, analysisText);
}
} // namespace zelvo
