/*
 * Paints one row of a song list for a given size. It draws a rounded card whose fill follows
 * selection and hover, with an accent tint for the current song, and a 2-pixel drop marker when
 * needed. It then draws a cover thumbnail with a play or equaliser overlay, and text columns
 * placed by SongTableLayout for that size. Album, year and bitrate appear only when the layout is
 * wide. Missing values show dashes or "Unknown" text.
 */
#include "ui/SongRowPainter.h"

#include "library/Library.h"
#include "ui/Icons.h"
#include "ui/SongTableLayout.h"
#include "ui/Theme.h"

namespace zelvo
{
void SongRowPainter::paint (juce::Graphics& g, const Song& song, const juce::Image& cover, const State& state, int width, int height)
{
    const auto& theme = Theme::get();
    const auto& colours = theme.palette();
    const bool current = state.current;
    const auto layout = SongTableLayout::forBounds ({ 0, 0, width, height });

    // Card
    const juce::Rectangle<float> card (4.0f, 3.0f, (float) width - 8.0f, (float) height - 6.0f);
    // Selection wins over hover, and the field colour is used when neither applies.
    g.setColour (state.selected ? colours.pressed : state.hovered ? colours.hover : colours.field);
    g.fillRoundedRectangle (card, 8.0f);
    if (current)
    {
        // The tint is laid over whatever fill was chosen, so the current song stays marked whether
        // it is selected, hovered or neither.
        g.setColour (colours.accent.withAlpha (0.12f));
        g.fillRoundedRectangle (card, 8.0f);
    }

    // Drop marker
    if (state.dropAbove || state.dropBelow)
    {
        // The marker spans the full width at the very top or bottom edge, outside the card. When
        // both flags are set, the top one wins.
        g.setColour (colours.accent);
        if (state.dropAbove)
            g.fillRect (0, 0, width, 2);
        else
            g.fillRect (0, height - 2, width, 2);
    }

    // Cover
    const auto coverSquare = layout[SongTableLayout::cover].toFloat().withSizeKeepingCentre (36.0f, 36.0f);
    if (cover.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (coverSquare, 5.0f);
        g.reduceClipRegion (clip);
        g.drawImage (cover, coverSquare, juce::RectanglePlacement::fillDestination);
    }
    else
    {
        g.setColour (colours.pressed);
        g.fillRoundedRectangle (coverSquare, 5.0f);
        drawIcon (g, Icons::musicNote, coverSquare.withSizeKeepingCentre (18.0f, 18.0f), colours.textDim);
    }

    // The overlay shows on hover or for the current song. It holds the equaliser icon while
    // playing and the play arrow otherwise.
    if (state.hovered || current)
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (coverSquare, 5.0f);
        drawIcon (g, state.playing ? Icons::graphicEq : Icons::playArrow,
                  coverSquare.withSizeKeepingCentre (20.0f, 20.0f), juce::Colours::white);
    }

    // Texts
    g.setColour (current ? colours.accent : colours.text);
    g.setFont (theme.font (14.0f, current ? FontWeight::SemiBold : FontWeight::Regular));
    g.drawText (song.title, layout[SongTableLayout::title], juce::Justification::centredLeft, true);

    const auto secondary = colours.text.withAlpha (0.85f);
    g.setColour (secondary);
    g.setFont (theme.font (12.5f, FontWeight::Regular));
    g.drawText (song.artist.isNotEmpty() ? song.artist : juce::String ("Unknown artist"), layout[SongTableLayout::artist],
                juce::Justification::centredLeft, true);
    if (layout.wide)
        g.drawText (song.album.isNotEmpty() ? song.album : juce::String ("Unknown album"), layout[SongTableLayout::album],
                    juce::Justification::centredLeft, true);

    g.setFont (theme.font (12.0f, FontWeight::Regular));
    // A known value is drawn in the secondary colour, and a missing one in the dim colour, both
    // centred in their column.
    auto number = [&] (SongTableLayout::Column column, bool present, const juce::String& text, const juce::String& missing) {
        g.setColour (present ? secondary : colours.textDim);
        g.drawText (present ? text : missing, layout[column], juce::Justification::centred, true);
    };
    // BPM is rounded to a whole number, so 127.6 shows "128".
    number (SongTableLayout::bpm, song.bpm > 0.0, juce::String (juce::roundToInt (song.bpm)), "--");
    const auto key = Library::keyText (song);
    number (SongTableLayout::key, key.isNotEmpty(), key, "--");
    if (layout.wide)
    {
        g.setColour (secondary);
        // The year is drawn in the secondary colour even when it shows "----".
        g.drawText (song.year >= 1 ? juce::String (song.year) : juce::String ("----"), layout[SongTableLayout::year],
                    juce::Justification::centred, true);
        number (SongTableLayout::bitrate, song.bitrate >= 1, juce::String (song.bitrate) + " kbps", "--");
    }

    // Favourites get a filled heart in the accent colour, and other songs get an outlined heart in
    // the dim colour.
    drawIcon (g, song.isFavourite ? Icons::favorite : Icons::favoriteBorder,
              layout[SongTableLayout::favourite].toFloat().withSizeKeepingCentre (20.0f, 20.0f),
              song.isFavourite ? colours.accent : colours.textDim);

    g.setColour (colours.text.withAlpha (0.9f));
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    // The length uses the library's own duration format, centred in its column.
    g.drawText (Library::formatDuration (song.duration), layout[SongTableLayout::length], juce::Justification::centred, true);
}
} // namespace zelvo
