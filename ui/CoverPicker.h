#pragma once

#include "core/LivenessFlag.h"
#include "online/CoverCandidate.h"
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
    and a cover found online can be removed again. */
class CoverPicker : public juce::Component,
                    private juce::ChangeListener
{
public:
    static constexpr int maxTiles = 8;

    struct Tile
    {
        CoverCandidate candidate;
        juce::Image thumbnail; // invalid until it has arrived
        juce::Rectangle<int> bounds;
    };

    /** Asks the cover finder at once. */
    CoverPicker (Player& player, juce::int64 songId);
    /** Late answers (search, thumbnails, the chosen cover) are dropped from here on. */
    ~CoverPicker() override;

    /** Opens the picker in its own dialog window, centred, and returns at
        once. The window deletes itself when it closes; whoever outlives the
        player must not: the caller deletes it if it is still open then. */
    static juce::Component* show (Player& player, juce::int64 songId);

    /** Called instead of closing the enclosing dialog, when set. */
    std::function<void()> onClose;

    /** Uses the selected tile's cover: downloads and keeps it, then closes
        (or says what failed). Nothing while nothing is selected or a
        download runs. */
    void useSelected();
    /** Writes the image file into the song's file and closes, or says why not. */
    void useImageFile (const juce::File& file);
    /** Asks for an image file and uses it. */
    void chooseImageFile();
    /** Forgets the cover found or chosen online for the song. */
    void removeOnlineCover();

    const std::vector<Tile>& tiles() const noexcept { return tileList; }
    int selectedTile() const noexcept { return selected; }
    void selectTile (int index);
    bool isSearching() const noexcept { return searching; }
    bool isBusy() const noexcept { return busy; }
    const juce::String& status() const noexcept { return statusText; }
    /** The line under the subtitle: what the picker is doing or what went wrong. */
    juce::String statusLine() const;
    const juce::String& subtitle() const noexcept { return subtitleText; }

    PillButton& useButton() noexcept { return use; }
    PillButton& imageFileButton() noexcept { return imageFile; }
    PillButton& cancelButton() noexcept { return cancel; }
    PillButton& removeButton() noexcept { return remove; }
    juce::ToggleButton& saveIntoFileToggle() noexcept { return saveIntoFile; }

    /** The tile under a point, -1 for none. */
    int tileAt (juce::Point<int> position) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void searchAnswered (const CoverSearchResult& result);
    void candidateStored (const juce::MemoryBlock& bytes, bool writeIntoFile);
    void fetchThumbnails();
    void updateControls();
    void setStatus (const juce::String& text);
    void close();
    void paintTile (juce::Graphics& g, int index);

    Player& player;
    const juce::int64 songId;
    juce::String subtitleText;
    std::vector<Tile> tileList;
    int selected = -1;
    int hovered = -1;
    bool searching = true;
    bool busy = false;
    juce::String statusText;

    PillButton use, imageFile, cancel, remove;
    juce::ToggleButton saveIntoFile { "Also save it into the file" };
    SystemFileChooser chooser;
    LivenessFlag alive;

    JUCE_DECLARE_NON_COPYABLE (CoverPicker)
};
} // namespace zelvo
