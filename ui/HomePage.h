#pragma once

#include "playback/Player.h"
#include "ui/CardGrid.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/RefreshPacer.h"

#include <array>

namespace zelvo
{
class Navigator;
struct Song;

/** Three rows of song cards (recently added, recently played, most played),
    or a welcome and the way to a first music folder when the library is empty. */
class HomePage : public Page, private Player::Listener
{
public:
    static constexpr int sectionCount = 3;
    static constexpr int sectionSize = 12;

    HomePage (Player& player, Navigator& navigator);
    ~HomePage() override;

    void refresh() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A card that plays the section from this song. */
    CardGrid::Card songCard (const std::vector<juce::int64>& section, int index, const Song& song);

    CardGrid& section (int i) noexcept { return *grids[(size_t) i]; }
    juce::Label& sectionLabel (int i) noexcept { return labels[(size_t) i]; }
    PillButton& addFolderButton() noexcept { return addFolder; }
    juce::Viewport& viewport() noexcept { return view; }

private:
    void libraryChanged() override;
    void statusChanged() override;
    void libraryScanned (const ScanReport& report) override;
    /** The empty page's scanning line follows the scanner. */
    void followScanning();
    void layoutContent();

    Player& player;
    Navigator& navigator;
    juce::Viewport view;
    juce::Component content;
    std::array<juce::Label, sectionCount> labels;
    std::array<std::unique_ptr<CardGrid>, sectionCount> grids;
    PillButton addFolder { "Add a music folder", Icons::folder };
    bool libraryEmpty = false;
    bool scanning = false;
    RefreshPacer pacer { [this] { refresh(); } };
};
} // namespace zelvo
