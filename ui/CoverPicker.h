#pragma once

#include "ui/CoverSearchSession.h"
#include "ui/PillButton.h"
#include "ui/SystemFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zelvo
{
class Player;

/** The "Find a cover" dialog for one song: up to eight covers the cover
    finder found online, as tiles with their thumbnails. The chosen one is
    kept as the song's cover (and, on request, also written into its file);
    an image file of the user's own can be written into the file instead,
    and a cover found online can be removed again. What it finds and keeps
    is the session's work; the picker lays it out and passes input on. */
class CoverPicker : public juce::Component,
                    private juce::ChangeListener,
                    private juce::ComponentListener
{
public:
    static constexpr int maxTiles = CoverSearchSession::maxCandidates;

    /** Asks the cover finder at once. */
    CoverPicker (Player& player, juce::int64 songId);
    /** Late answers (search, thumbnails, the chosen cover) are dropped from here on. */
    ~CoverPicker() override;

    /** Opens the picker for a known song in a dialog window of its own,
        centred, and returns at once; a picker already open closes first,
        also when the song is unknown. The window deletes itself when it
        closes, and goes at the latest with `owner`: whatever outlives the
        player must not hold on to it. */
    static void open (Player& player, juce::int64 songId, juce::Component& owner);

    /** Called instead of closing the enclosing dialog, when set. */
    std::function<void()> onClose;

    CoverSearchSession& session() noexcept { return search; }
    const CoverSearchSession& session() const noexcept { return search; }

    /** Uses the selected tile's cover: downloads and keeps it, then closes
        (or says what failed). Nothing while nothing is selected or a
        download runs. */
    void useSelected();
    /** Writes the image file into the song's file and closes, or says why not. */
    void useImageFile (const juce::File& file);
    /** Asks for an image file and uses it. */
    void chooseImageFile();
    /** Forgets the cover found online for the song. */
    void removeOnlineCover();

    int selectedTile() const noexcept { return search.selected(); }
    void selectTile (int index) { search.select (index); }
    bool isSearching() const noexcept { return search.isSearching(); }
    bool isBusy() const noexcept { return search.isBusy(); }
    const juce::String& status() const noexcept { return search.status(); }
    /** The line under the subtitle: what the picker is doing or what went wrong. */
    juce::String statusLine() const { return search.statusLine(); }
    const juce::String& subtitle() const noexcept { return search.subtitle(); }

    PillButton& useButton() noexcept { return use; }
    PillButton& imageFileButton() noexcept { return imageFile; }
    PillButton& cancelButton() noexcept { return cancel; }
    PillButton& removeButton() noexcept { return remove; }
    juce::ToggleButton& saveIntoFileToggle() noexcept { return saveIntoFile; }

    /** The tile under a point, -1 for none. */
    int tileAt (juce::Point<int> position) const;
    /** Where the tile of a candidate is, empty for none. */
    juce::Rectangle<int> tileBounds (int index) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void componentBeingDeleted (juce::Component& component) override;
    void updateControls();
    void close();
    void paintTile (juce::Graphics& g, int index);

    CoverSearchSession search;
    std::vector<juce::Rectangle<int>> tiles;
    int hovered = -1;

    PillButton use, imageFile, cancel, remove;
    juce::ToggleButton saveIntoFile { "Also save it into the file" };
    SystemFileChooser chooser;
    juce::Component::SafePointer<juce::Component> owner;

    JUCE_DECLARE_NON_COPYABLE (CoverPicker)
};
} // namespace zelvo
