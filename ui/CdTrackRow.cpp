/*
 * Shows one disc track as a row: a tick box at the left, the number and length painted directly,
 * and editable title and artist fields between them. Ticking or editing reaches the owner through
 * onTick and onEdit. The tick's state also dims the fields and the painted text to 0.45 alpha.
 * resized leaves gaps exactly where paint draws.
 */
#include "ui/CdTrackRow.h"

#include "ui/Theme.h"

namespace zelvo
{
namespace
{
juce::String minutesAndSeconds (double seconds)
{
    // Rounds to whole seconds before splitting, so 125.6 becomes 126 and shows as "2:06"; the
    // seconds are padded to two digits.
    const int whole = (int) std::lround (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

void setUpField (juce::TextEditor& field)
{
    field.setFont (Theme::get().font (14.0f, FontWeight::Regular));
    field.setIndents (8, 6);
}
} // namespace

TrackRow::TrackRow (int index, int trackNumber, double length)
    : tocIndex (index), number (trackNumber), seconds (length)
{
    tick.setToggleState (true, juce::dontSendNotification);
    tick.setTooltip ("Import this track");
    // The dimming runs before onTick, so the owner sees the row already in its new state.
    tick.onClick = [this]
    {
        updateAlpha();
        if (onTick)
            onTick();
    };
    addAndMakeVisible (tick);

    for (auto* field : { &title, &artist })
    {
        setUpField (*field);
        field->onTextChange = [this]
        {
            if (onEdit)
                onEdit();
        };
        addAndMakeVisible (*field);
    }
    const auto& p = Theme::get().palette();
    title.setTextToShowWhenEmpty ("Track " + juce::String (number), p.textDim.withAlpha (0.6f));
    setAlbumArtistHint ({});
}

void TrackRow::setAlbumArtistHint (const juce::String& albumArtist)
{
    // An album artist of only whitespace counts as empty and falls back to the plain hint.
    const auto hint = albumArtist.trim().isNotEmpty() ? albumArtist.trim() : juce::String ("Artist");
    artist.setTextToShowWhenEmpty (hint, Theme::get().palette().textDim.withAlpha (0.6f));
    artist.repaint();
}

void TrackRow::setEditable (bool editable)
{
    tick.setEnabled (editable);
    title.setReadOnly (! editable);
    artist.setReadOnly (! editable);
}

void TrackRow::updateAlpha()
{
    const float alpha = tick.getToggleState() ? 1.0f : 0.45f;
    title.setAlpha (alpha);
    artist.setAlpha (alpha);
    repaint();
}

void TrackRow::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    auto bounds = getLocalBounds();
    g.setColour (theme.palette().textDim.withAlpha (tick.getToggleState() ? 1.0f : 0.45f));
    g.setFont (theme.font (14.0f, FontWeight::Regular));
    g.drawText (juce::String (number), bounds.withX (48).withWidth (26), juce::Justification::centredRight);
    g.drawText (minutesAndSeconds (seconds), bounds.removeFromRight (56), juce::Justification::centredRight);
}

void TrackRow::resized()
{
    auto bounds = getLocalBounds().reduced (0, 3);
    tick.setBounds (bounds.removeFromLeft (48));
    // Skips the 34 pixels where paint draws the number (x 48, 26 wide), and on the right the 64
    // where the 56-pixel length goes.
    bounds.removeFromLeft (34);
    bounds.removeFromRight (64);
    // The title gets three fifths less 4 pixels, and the artist the rest after an 8-pixel gap: at
    // 600 wide, 454 remain, so the title gets 268 and the artist 178.
    const int titleWidth = bounds.getWidth() * 3 / 5;
    title.setBounds (bounds.removeFromLeft (titleWidth - 4));
    bounds.removeFromLeft (8);
    artist.setBounds (bounds);
}
} // namespace zelvo
