/*
 * Draws the player's waveform as 3-pixel columns, the played ones in the progress colour, with a
 * playhead and a hover line that carries the time under the mouse. update() is polled from outside
 * and copies the player's position and length into fields that paint and the mouse handlers use.
 * During a drag the drag position stands in for the player's, and only mouseUp seeks.
 */
#include "ui/WaveformSeekBar.h"

#include "library/Library.h"
#include "playback/Player.h"
#include "ui/Theme.h"

#include <cmath>

namespace zelvo
{
namespace
{
// Each column is 2 pixels wide with a 1-pixel gap.
constexpr int columnPitch = 3;
} // namespace

WaveformSeekBar::WaveformSeekBar (Player& p) : player (p)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setOpaque (false);
}

void WaveformSeekBar::update()
{
    const double newPosition = dragging ? dragPosition : player.position();
    const double newLength = player.length();
    // Changes of a millisecond or less at the same length look the same, so nothing repaints.
    if (std::abs (newPosition - position) <= 0.001 && newLength == length)
        return;

    // Only the strip between the old and the new playhead changes, unless
    // the length changed (then every column moves) or a column's colour
    // flips somewhere in between.
    const auto oldX = playheadX();
    position = newPosition;
    const bool lengthChanged = newLength != length;
    length = newLength;

    if (lengthChanged)
    {
        repaint();
        return;
    }

    const auto newX = playheadX();
    // Example: a playhead moving from 100.2 to 103.7 repaints x 97 to 107, one column pitch either
    // side, so the columns it crosses redraw whole.
    const auto left = (int) std::floor (juce::jmin (oldX, newX)) - columnPitch;
    const auto right = (int) std::ceil (juce::jmax (oldX, newX)) + columnPitch;
    if (right - left > 0)
        repaint (left, 0, right - left, getHeight());
}

double WaveformSeekBar::secondsAt (int x) const
{
    // Widths under 2 count as 1 to avoid dividing by zero; the clamp turns drags past either end
    // into 0 or the full length.
    const double width = getWidth() < 2 ? 1.0 : (double) getWidth();
    return juce::jlimit (0.0, 1.0, x / width) * length;
}

float WaveformSeekBar::playheadX() const
{
    return length > 0.0 ? (float) (position / length * getWidth()) : 0.0f;
}

void WaveformSeekBar::mouseDown (const juce::MouseEvent& e)
{
    // No drag starts without a length, so mouseUp then does nothing.
    if (length <= 0.0)
        return;

    dragging = true;
    dragPosition = secondsAt (e.x);
    position = dragPosition;
    repaint();
}

void WaveformSeekBar::mouseDrag (const juce::MouseEvent& e)
{
    // Clamped while dragging, so the hover line and label stay on the bar when the mouse leaves
    // it.
    hoverX = juce::jlimit (0, juce::jmax (0, getWidth() - 1), e.x);
    if (dragging)
    {
        dragPosition = secondsAt (e.x);
        position = dragPosition;
    }
    repaint();
}

void WaveformSeekBar::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    dragging = false;
    // Seeks to the x where the button was let go.
    position = secondsAt (e.x);
    player.seek (position);
    repaint();
}

void WaveformSeekBar::mouseMove (const juce::MouseEvent& e)
{
    hoverX = e.x;
    repaint();
}

void WaveformSeekBar::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1;
    repaint();
}

std::vector<WaveformSeekBar::Column> WaveformSeekBar::columns() const
{
    std::vector<Column> result;
    const auto& outline = player.waveform();
    // No columns until the outline has every bin of both series; paint then draws the plain track
    // instead.
    if (outline.isEmpty() || length <= 0.0 || (int) outline.peak.size() < Waveform::numBins
        || (int) outline.rms.size() < Waveform::numBins)
        return result;

    const int count = getWidth() / columnPitch;
    const float half = (float) getHeight() * 0.5f;
    const float centre = (float) getHeight() * 0.5f;
    const float p = playheadX();
    result.reserve ((size_t) juce::jmax (0, count));

    for (int o = 0; o < count; ++o)
    {
        // Columns split the bins by proportion. Because to is at least from + 1, neighbouring
        // columns share a bin when columns outnumber bins.
        const int from = juce::jmin (Waveform::numBins - 1, (int) ((double) o / count * Waveform::numBins));
        const int to = juce::jlimit (from + 1, Waveform::numBins, (int) ((double) (o + 1) / count * Waveform::numBins));

        // A column shows the largest peak and rms among its bins.
        int peak = 0, rms = 0;
        for (int bin = from; bin < to; ++bin)
        {
            peak = juce::jmax (peak, (int) outline.peak[(size_t) bin]);
            rms = juce::jmax (rms, (int) outline.rms[(size_t) bin]);
        }

        const float x = (float) (columnPitch * o);
        // A level of 255 reaches half the height, e.g. 20 px on a 40 px bar, centred. Each bar is
        // at least 1 px, so silence still shows.
        const float peakHeight = juce::jmax (1.0f, (float) peak / 255.0f * half);
        const float rmsHeight = juce::jmax (1.0f, (float) rms / 255.0f * half);
        Column column;
        column.peak = { x, centre - peakHeight * 0.5f, 2.0f, peakHeight };
        column.rms = { x, centre - rmsHeight * 0.5f, 2.0f, rmsHeight };
        // A column counts as played once its middle pixel is at or left of the playhead.
        column.played = x + 1.0f <= p;
        result.push_back (column);
    }
    return result;
}

void WaveformSeekBar::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const auto bounds = getLocalBounds().toFloat();
    const float p = playheadX();

    const auto shown = columns();
    if (! shown.empty())
    {
        const auto clip = g.getClipBounds().toFloat();
        for (const auto& column : shown)
        {
            // Columns outside the clip, such as the strip that update repaints, are skipped.
            if (column.peak.getRight() < clip.getX() || column.peak.getX() > clip.getRight())
                continue;
            // The peak bar is drawn behind the rms bar in a fainter copy of the column's colour.
            const auto colour = column.played ? palette.progress : palette.textDim.withMultipliedAlpha (0.55f);
            g.setColour (colour.withMultipliedAlpha (0.55f));
            g.fillRoundedRectangle (column.peak, 1.0f);
            g.setColour (colour);
            g.fillRoundedRectangle (column.rms, 1.0f);
        }
    }
    else
    {
        // Without columns, a 4-pixel track is drawn and filled up to the playhead.
        const auto track = bounds.withSizeKeepingCentre (bounds.getWidth(), 4.0f);
        g.setColour (palette.track);
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (palette.progress);
        g.fillRoundedRectangle (track.withWidth (p), 2.0f);
    }

    if (length <= 0.0)
        return;

    g.setColour (palette.text.withAlpha (0.9f));
    g.fillRect (juce::Rectangle<float> (p - 0.75f, 0.0f, 1.5f, bounds.getHeight()));

    if (hoverX >= 0)
    {
        g.setColour (palette.text.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> ((float) hoverX, 0.0f, 1.0f, bounds.getHeight()));

        const auto font = theme.font (11.0f, FontWeight::Medium);
        const auto text = Library::formatDuration (secondsAt (hoverX));
        const float width = (float) font.getStringWidthFloat (text) + 12.0f;
        auto label = juce::Rectangle<float> (width, 18.0f).withCentre ({ (float) hoverX, 9.0f });
        // Keeps the label inside the bar: centred on the mouse, and pushed in at either end.
        label.setX (juce::jlimit (0.0f, juce::jmax (0.0f, bounds.getWidth() - width), label.getX()));
        g.setColour (palette.surface);
        g.fillRoundedRectangle (label, 4.0f);
        g.setColour (palette.text);
        g.setFont (font);
        g.drawText (text, label, juce::Justification::centred, false);
    }
}
} // namespace zelvo
