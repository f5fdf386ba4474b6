#pragma once

#include "library/Song.h"
#include "online/LastFm.h"
#include "playback/Player.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/Page.h"
#include "ui/PillButton.h"
#include "ui/SongDetails.h"

#include <optional>

namespace zelvo
{
class Navigator;

/** Everything the library knows about one song: cover, titles, analysis,
    format, play statistics and location, with play, tag editing and showing
    the file in the file manager; and the tracks Last.fm finds similar, those
    in the library leading to their own page. */
class SongInfoPage : public Page,
                     private juce::ChangeListener,
                     private Player::Listener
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

    /** The similar tracks as last answered, and whether an answer is awaited. */
    const std::vector<LastFm::SimilarTrack>& similarTracks() const noexcept { return similar; }
    bool isLoadingSimilar() const noexcept { return loadingSimilar; }
    /** The library song a similar track's row leads to (0 for none). */
    juce::int64 similarSongAt (juce::Point<int> position) const;

    juce::Button& playButton() noexcept { return play; }
    juce::Button& editButton() noexcept { return edit; }
    juce::Button& showFileButton() noexcept { return showFile; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    struct SimilarRow
    {
        juce::Rectangle<int> area;
        juce::int64 songId = 0;
    };

    void similarArrived (const std::vector<LastFm::SimilarTrack>& tracks);
    void paintSimilar (juce::Graphics& g);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void libraryChanged() override;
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

    // The song's loudness rows, read when the page is refreshed.
    std::vector<SongDetail> loudnessRows;
    std::vector<LastFm::SimilarTrack> similar;
    std::vector<juce::int64> similarSongIds; // per track: the library song with that title and artist, or 0
    std::vector<SimilarRow> similarRows;     // where the rows were last painted
    bool loadingSimilar = false;
};
} // namespace zelvo
