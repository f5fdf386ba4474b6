#pragma once

#include "library/Song.h"
#include "playback/SongFileWriter.h"
#include "ui/FileChoice.h"
#include "ui/PillButton.h"

#include <array>
#include <memory>
#include <vector>

namespace zelvo
{
class Player;

/** The dialog content in which the user edits the tags and the embedded
    cover of one song, or of several songs at once, and writes them into the
    files through the player (a song being played keeps playing where it
    was). With several songs a field shows the value they share; only the
    fields the user changes are written, and title and track stay each
    song's own. A file that cannot be written gets its own message; the
    others are written all the same, and the edits stay for another try. */
class TagEditor : public juce::Component
{
public:
    enum Field
    {
        title, artist, albumArtist, album, genre, composer, year, track, disc, comment,
        fieldCount
    };

    static constexpr int width = 720;
    static constexpr int height = 520;
    /** Extra room for the messages about several files. */
    static constexpr int severalExtraHeight = 96;

    TagEditor (Player& player, std::vector<juce::int64> songIds);
    ~TagEditor() override;

    /** Opens the editor for the songs in a dialog window of its own. */
    static void open (Player& player, const std::vector<juce::int64>& songIds);

    /** "Change...": asks for an image file. */
    void chooseArtwork();
    /** Makes the image file the cover to write; a file that is no image is ignored. */
    bool useArtworkFile (const juce::File& file);
    /** "Remove": no cover is written. */
    void removeArtwork();
    /** "Save": writes every song still to be written; true when all were. */
    bool save();

    juce::TextEditor& editor (Field field) noexcept { return *rows[(size_t) field].editor; }
    const juce::String& errorText() const noexcept { return error; }
    const juce::Image& shownCover() const noexcept { return cover; }
    const std::vector<juce::int64>& songsToWrite() const noexcept { return pending; }
    bool editsSeveral() const noexcept { return ids.size() > 1; }

    /** Called when the editor is done (Cancel, or everything saved). The
        default closes the dialog window around the editor. */
    std::function<void()> onClose;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Row
    {
        juce::String label;
        std::unique_ptr<juce::TextEditor> editor;
        juce::String initial; // what the field showed at first
    };

    void load();
    void fillSongTags (const Song& song, SongTags& tags, bool everyField) const;
    bool writeOne (juce::int64 id, juce::StringArray& problems);
    PictureChange pictureToWrite() const;
    void close();

    Player& player;
    void holdReadOnlyFiles();

    const std::vector<juce::int64> ids;
    std::vector<juce::int64> pending;
    std::array<Row, fieldCount> rows;

    enum class CoverEdit { unchanged, replaced, removed };
    CoverEdit coverEdit = CoverEdit::unchanged;
    EmbeddedPicture newPicture;
    juce::Image cover;

    juce::String error;
    FileChoice chooser;
    PillButton changeButton, removeButton, saveButton, cancelButton;
    juce::Rectangle<int> coverBox, errorBox;

    JUCE_DECLARE_NON_COPYABLE (TagEditor)
};
} // namespace zelvo
