#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
/** One audio track of the disc on the import page: a tick box, the number,
    editable title and artist, and the length. */
class TrackRow : public juce::Component
{
public:
    TrackRow (int tocIndex, int number, double seconds);

    int getTocIndex() const noexcept { return tocIndex; }
    int getNumber() const noexcept { return number; }
    bool isTicked() const { return tick.getToggleState(); }
    void setTicked (bool ticked) { tick.setToggleState (ticked, juce::sendNotification); }

    juce::TextEditor title, artist;

    /** The artist field's hint: the album artist, or "Artist" when that is empty. */
    void setAlbumArtistHint (const juce::String& albumArtist);
    void setEditable (bool editable);

    /** Called when the user edits either field. */
    std::function<void()> onEdit;
    /** Called when the tick changes. */
    std::function<void()> onTick;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void updateAlpha();

    const int tocIndex, number;
    const double seconds;
    juce::ToggleButton tick;
};
} // namespace zelvo
