#pragma once

#include "library/Song.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"

#include <optional>

namespace zelvo
{
class Navigator;
class Player;

/** Everything the library knows about one song: cover, titles, analysis,
    format, play statistics and location, with play, tag editing and showing
    the file in the file manager. */
class SongInfoPage : public Page, private juce::ChangeListener
{
public:
    SongInfoPage (Player& player, Navigator& navigator);
    ~SongInfoPage() override;

    /** Takes the request's id as the song. */
    void show (const Route& route) override;
    void refresh() override;

    juce::int64 songId() const noexcept { return id; }
    /** The song as the library has it now, or nothing. */
    std::optional<Song> song() const;

    juce::Button& playButton() noexcept { return play; }
    juce::Button& editButton() noexcept { return edit; }
    juce::Button& showFileButton() noexcept { return showFile; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void showInFileManager();
    void paintDetails (juce::Graphics& g, const Song& shown);

    Player& player;
    Navigator& navigator;
    juce::int64 id = 0;
    PillButton play { "Play", Icons::playArrow };
    PillButton edit { "Edit tags", Icons::edit };
    PillButton showFile { "Show in file manager", Icons::folder };
    IconButton backButton { Icons::arrowBack, "Back" };

    juce::Rectangle<int> coverArea, detailsArea, similarArea;
};
} // namespace zelvo
