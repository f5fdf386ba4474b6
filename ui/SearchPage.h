#pragma once

#include "library/Library.h"
#include "playback/Player.h"
#include "ui/CardGrid.h"
#include "ui/Page.h"
#include "ui/SongTable.h"

namespace zelvo
{
class Navigator;

/** Finds songs and artists while the user types: the search runs 180 ms
    after the last key (at once on Return), fills the table with up to 500
    songs and shows up to five matching artists as cards. */
class SearchPage : public Page,
                   private juce::TextEditor::Listener,
                   private Player::Listener,
                   private juce::Timer
{
public:
    static constexpr int typingPauseMs = 180;
    static constexpr int songLimit = 500;
    static constexpr int artistLimit = 5;

    SearchPage (Player& player, Navigator& navigator);
    ~SearchPage() override;

    /** Puts the request's text (if any) in the field, searches and focuses the field. */
    void show (const Route& route) override;
    /** Runs the search for the field's text. */
    void refresh() override;
    juce::Component* keyboardFocusTarget() override { return &searchField; }

    juce::TextEditor& field() noexcept { return searchField; }
    CardGrid& artistCards() noexcept { return artists; }
    SongTable& table() noexcept { return songs; }
    const juce::String& resultText() const noexcept { return result; }
    /** How many searches ran, for the tests of the typing pause. */
    int searchCount() const noexcept { return searches; }
    /** Whether a search waits for the typing to pause. */
    bool searchPending() const { return isTimerRunning(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct ArtistName
    {
        juce::String folded; // lower case, for matching
        Library::ArtistEntry entry;
    };

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void libraryChanged() override;
    void timerCallback() override;
    std::vector<CardGrid::Card> matchingArtists (const juce::String& query);

    Player& player;
    Navigator& navigator;
    juce::TextEditor searchField;
    CardGrid artists;
    SongTable songs;
    juce::String result;
    int searches = 0;

    // The library's artists, read once per library change rather than per key.
    std::vector<ArtistName> artistNames;
    bool artistNamesStale = true;
};
} // namespace zelvo
