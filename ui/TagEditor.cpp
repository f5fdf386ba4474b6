/*
 * Builds and drives the tag-editing dialog. The constructor makes one text editor per field, and
 * load fills them from each song's file tags (or its library record), remembering what each field
 * showed. save walks the pending song ids: it reads each file's current tags, overlays the edited
 * fields and the cover change, and writes them through the player. Failed ids stay pending, each
 * with its own message. resized and paint place and draw the cover, the field rows and the error
 * text using fixed pixel constants.
 */
#include "ui/TagEditor.h"

#include "core/Log.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/CoverImageFile.h"
#include "playback/Player.h"
#include "ui/CoverArt.h"
#include "ui/Icons.h"
#include "ui/Theme.h"
#include "ui/WindowTheme.h"

namespace zelvo
{
namespace
{
// Rows are rowHeight plus rowGap apart, so row 7 (Comment) starts 7 × 40 = 280 pixels below the
// top of the box.
constexpr int margin = 24;
constexpr int buttonRowHeight = 36;
constexpr int coverMax = 200;
constexpr int rowHeight = 34;
constexpr int rowGap = 6;
constexpr int labelWidth = 92;
constexpr int editorOffset = 100;

// Placeholder texts shown in empty editors, and the message for a failed write of one file.
constexpr const char* severalValues = "Several values";
constexpr const char* keptPerSong = "Each song keeps its own";
constexpr const char* unwritable = "Couldn't write to the file. It may be read-only or open in another program.";

bool isNumberField (int field)
{
    return field == TagEditor::year || field == TagEditor::track || field == TagEditor::disc;
}

// Zero or less means unset and shows as an empty field; year 0 gives "".
juce::String numberText (int value)
{
    return value >= 1 ? juce::String (value) : juce::String();
}

juce::String fieldValue (const SongTags& tags, int field)
{
    switch (field)
    {
        case TagEditor::title: return tags.title;
        case TagEditor::artist: return tags.artist;
        case TagEditor::albumArtist: return tags.albumArtist;
        case TagEditor::album: return tags.album;
        case TagEditor::genre: return tags.genre;
        case TagEditor::composer: return tags.composer;
        case TagEditor::year: return numberText (tags.year);
        case TagEditor::track: return numberText (tags.trackNo);
        case TagEditor::disc: return numberText (tags.discNo);
        case TagEditor::comment: return tags.comment;
        default: return {};
    }
}

// Number fields go through getIntValue, so an emptied field becomes 0, which numberText shows as
// empty again.
void setFieldValue (SongTags& tags, int field, const juce::String& text)
{
    switch (field)
    {
        case TagEditor::title: tags.title = text; break;
        case TagEditor::artist: tags.artist = text; break;
        case TagEditor::albumArtist: tags.albumArtist = text; break;
        case TagEditor::album: tags.album = text; break;
        case TagEditor::genre: tags.genre = text; break;
        case TagEditor::composer: tags.composer = text; break;
        case TagEditor::year: tags.year = text.getIntValue(); break;
        case TagEditor::track: tags.trackNo = text.getIntValue(); break;
        case TagEditor::disc: tags.discNo = text.getIntValue(); break;
        case TagEditor::comment: tags.comment = text; break;
        default: break;
    }
}

/** The song's tags as its file holds them; the library's record when the
    file cannot be read. The title falls back to the library's. */
SongTags tagsOf (const Song& song)
{
    SongTags tags;
    if (! readTags (juce::File (song.path), tags))
        static_cast<TagFields&> (tags) = song;
    if (tags.title.isEmpty())
        tags.title = song.title;
    return tags;
}

// The cover is looked for in this order: an embedded picture that decodes, then the chosen online
// artwork file, then the found one. With none of them, the result is an empty image.
juce::Image coverOf (const Song& song, const juce::File& artworkFolder)
{
    if (const auto picture = readEmbeddedPicture (juce::File (song.path)))
    {
        const auto image = decodeImage (picture->data);
        if (image.isValid())
            return image;
    }
    for (const auto& file : { ArtworkFiles::chosenOnline (artworkFolder, song.id), ArtworkFiles::foundOnline (artworkFolder, song.id) })
        if (const auto image = loadImageFile (file); image.isValid())
            return image;
    return {};
}
} // namespace

// pending is copied from ids, which works because ids is declared before it in the class and is
// already filled.
TagEditor::TagEditor (Player& p, std::vector<juce::int64> songIds)
    : player (p), ids (std::move (songIds)), pending (ids),
      changeButton ("Change...", Icons::image), removeButton ("Remove", Icons::deleteBin),
      saveButton ("Save", Icons::check), cancelButton ("Cancel")
{
    static const char* labels[] = { "Title", "Artist", "Album artist", "Album", "Genre", "Composer", "Year", "Track", "Disc", "Comment" };
    const auto font = Theme::get().font (14.0f, FontWeight::Regular);
    for (int i = 0; i < fieldCount; ++i)
    {
        auto& row = rows[(size_t) i];
        row.label = labels[i];
        row.editor = std::make_unique<juce::TextEditor> (row.label);
        row.editor->setTitle (row.label);
        row.editor->setFont (font);
        row.editor->setIndents (10, 7);
        // Number fields accept only digits, at most four of them, so no value above 9999 can be
        // typed.
        if (isNumberField (i))
            row.editor->setInputRestrictions (4, "0123456789");
        addAndMakeVisible (*row.editor);
    }

    saveButton.setPrimary (true);
    // editsSeveral already works here, because ids was set in the initialiser list.
    changeButton.setTooltip (editsSeveral() ? "Embed an image file as the cover of every song" : "Embed an image file as the cover");
    removeButton.setTooltip (editsSeveral() ? "Remove the embedded covers of every song" : "Remove the embedded cover");
    changeButton.onClick = [this] { chooseArtwork(); };
    removeButton.onClick = [this] { removeArtwork(); };
    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { close(); };
    for (auto* b : { &changeButton, &removeButton, &saveButton, &cancelButton })
        addAndMakeVisible (b);

    // Fields are filled before setSize, whose resize places the editors.
    load();
    // With several songs the dialog is 520 + 96 = 616 pixels high, to make room for messages about
    // several files.
    setSize (width, height + (editsSeveral() ? severalExtraHeight : 0));
}

TagEditor::~TagEditor() = default;

// Ids the library does not know are dropped; if none remain, no dialog opens. The dialog window
// owns the editor through setOwned.
void TagEditor::open (Player& player, const std::vector<juce::int64>& songIds)
{
    std::vector<juce::int64> known;
    for (const auto id : songIds)
        if (player.library().contains (id))
            known.push_back (id);
    if (known.empty())
        return;

    auto* editor = new TagEditor (player, known);
    const auto asked = editor->getLocalBounds();
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (editor);
    options.dialogTitle = known.size() == 1 ? juce::String ("Edit song tags") : "Edit tags of " + juce::String ((int) known.size()) + " songs";
    options.dialogBackgroundColour = Theme::get().palette().background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    if (auto* window = options.launchAsync())
    {
        // The window took its size before it took the system's title bar;
        // the editor keeps the size it asked for.
        window->setContentComponentSize (asked.getWidth(), asked.getHeight());
        window->centreWithSize (window->getWidth(), window->getHeight());
        applyWindowTheme (*window);
    }
}

void TagEditor::load()
{
    std::vector<SongTags> all;
    for (const auto id : ids)
        if (const auto song = player.library().songById (id))
            all.push_back (tagsOf (*song));

    for (int i = 0; i < fieldCount; ++i)
    {
        auto& row = rows[(size_t) i];
        // With several songs, title and track are disabled; fillSongTags skips disabled editors,
        // so these fields are never overwritten.
        const bool ownPerSong = editsSeveral() && (i == title || i == track);
        if (ownPerSong)
        {
            row.editor->setEnabled (false);
            row.editor->setTextToShowWhenEmpty (keptPerSong, Theme::get().palette().textDim);
            continue;
        }

        // A field counts as shared only when every song has the same value. For genres "Rock",
        // "Rock", "Jazz" it starts empty and shows "Several values".
        bool shared = ! all.empty();
        const auto first = all.empty() ? juce::String() : fieldValue (all.front(), i);
        for (const auto& tags : all)
            shared = shared && fieldValue (tags, i) == first;

        // initial records the shown text, so fillSongTags can tell which fields the user changed.
        row.initial = shared ? first : juce::String();
        row.editor->setText (row.initial, juce::dontSendNotification);
        if (! shared)
            row.editor->setTextToShowWhenEmpty (severalValues, Theme::get().palette().textDim);
    }

    // With several songs each keeps its cover unless the user sets or removes one for all.
    if (! editsSeveral())
        if (const auto song = player.library().songById (ids.front()))
            cover = coverOf (*song, player.artworkCache().artworkFolder());
}

void TagEditor::chooseArtwork()
{
    // The SafePointer makes a dialog answer that arrives after the editor is gone do nothing.
    const juce::Component::SafePointer<TagEditor> safe (this);
    chooser.open ("Choose cover art", "Images", "*.jpg;*.jpeg;*.png", [safe] (const juce::File& file) {
        if (safe != nullptr)
            safe->useArtworkFile (file);
    });
}

bool TagEditor::useArtworkFile (const juce::File& file)
{
    // If the file cannot be read, cover and coverEdit stay as they were and false is returned.
    auto chosen = CoverImageFile::read (file);
    if (! chosen)
        return false;

    cover = chosen->image;
    newPicture = std::move (chosen->picture);
    coverEdit = CoverEdit::replaced;
    repaint();
    return true;
}

void TagEditor::removeArtwork()
{
    cover = {};
    newPicture = {};
    coverEdit = CoverEdit::removed;
    repaint();
}

PictureChange TagEditor::pictureToWrite() const
{
    switch (coverEdit)
    {
        case CoverEdit::replaced: return PictureChange::replaceWith (newPicture);
        case CoverEdit::removed: return PictureChange::removeAll();
        case CoverEdit::unchanged: break;
    }
    return PictureChange::keep();
}

// When everyField is true (one song), every enabled field is written. Otherwise only fields whose
// trimmed text differs from the trimmed initial text are written. A "Several values" field left
// empty equals its initial "", so each file keeps its own value.
void TagEditor::fillSongTags (const Song& song, SongTags& tags, bool everyField) const
{
    for (int i = 0; i < fieldCount; ++i)
    {
        const auto& row = rows[(size_t) i];
        if (! row.editor->isEnabled())
            continue;
        const auto text = row.editor->getText().trim();
        if (everyField || text != row.initial.trim())
            setFieldValue (tags, i, text);
    }
    // An empty title falls back to the file's name: "Song One.flac" gives "Song One".
    if (tags.title.isEmpty())
        tags.title = juce::File (song.path).getFileNameWithoutExtension();
}

bool TagEditor::writeOne (juce::int64 id, juce::StringArray& problems)
{
    // Tags are read fresh from the file below, so any field not overlaid keeps the value the file
    // holds now.
    const auto song = player.library().songById (id);
    if (! song)
    {
        problems.add ("A song is no longer in the library; it was left alone.");
        return false;
    }

    const juce::File file (song->path);
    const auto name = file.getFileName();
    // With one song, the message is the single wording. With several, the file name is prefixed to
    // the several wording. The log always uses the several wording.
    auto say = [&] (const juce::String& single, const juce::String& several) {
        problems.add (editsSeveral() ? name + ": " + several : single);
        Log::warning ("tags", "Tags not written: " + several);
        Log::debug ("tags", "Not written: " + file.getFullPathName());
    };

    if (! file.existsAsFile())
    {
        say ("The file is no longer there. It may have been moved or deleted.", "the file is no longer there.");
        return false;
    }

    SongTags tags;
    if (! readTags (file, tags))
    {
        say ("This file isn't a music file ZELVO can write tags to.", "not a music file ZELVO can write tags to.");
        return false;
    }

    // The player writes the fields and the cover change in one call, and a failure leaves this id
    // to retry.
    fillSongTags (*song, tags, ! editsSeveral());
    if (! player.writeTags (id, tags, pictureToWrite()))
    {
        say (unwritable, "couldn't be written. It may be read-only or open in another program.");
        return false;
    }

    // A cover the user set or removed here wins over one found online; it is
    // forgotten only once the file holds the user's choice.
    if (coverEdit != CoverEdit::unchanged && song->hasOnlineCover)
        player.removeArtwork (id);
    return true;
}

// Every pending id is tried even after a failure, so one bad file does not stop the rest.
bool TagEditor::save()
{
    juce::StringArray problems;
    std::vector<juce::int64> failed;
    for (const auto id : pending)
        if (! writeOne (id, problems))
            failed.push_back (id);

    // What was written stays written; another Save tries only the rest.
    pending = failed;
    if (pending.empty())
    {
        error = {};
        close();
        return true;
    }

    error = problems.joinIntoString ("\n");
    repaint();
    return false;
}

// A set onClose replaces the default of ending the dialog window's modal state.
void TagEditor::close()
{
    if (onClose != nullptr)
    {
        onClose();
        return;
    }
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void TagEditor::resized()
{
    const auto box = getLocalBounds().reduced (margin);
    auto buttons = box.withTop (box.getBottom() - buttonRowHeight);
    saveButton.setBounds (buttons.removeFromRight (juce::jmin (100, saveButton.idealWidth())));
    buttons.removeFromRight (8);
    cancelButton.setBounds (buttons.removeFromRight (juce::jmin (100, cancelButton.idealWidth())));

    // The cover is capped at 200 pixels and at the room above the buttons. At 720 by 520 the box
    // is 672 by 472, and min(200, 472 − 36 − 16) gives 200.
    const auto coverHeight = juce::jmin (coverMax, box.getHeight() - buttonRowHeight - 16);
    coverBox = { box.getX(), box.getY(), juce::jmin (coverMax, box.getWidth()), juce::jmax (0, coverHeight) };
    changeButton.setBounds (coverBox.getX(), coverBox.getBottom() + 12, changeButton.idealWidth(), 34);
    removeButton.setBounds (coverBox.getX(), changeButton.getBottom() + 8, removeButton.idealWidth(), 34);

    // At the default width, the cover ends at x 224, labels start at 248, editors at 348, and
    // editorWidth is 696 − 348 = 348.
    const auto fieldsX = coverBox.getRight() + 24;
    const auto editorsX = fieldsX + editorOffset;
    const auto editorWidth = juce::jmax (0, box.getRight() - editorsX);
    auto rowY = [&] (int index) { return box.getY() + index * (rowHeight + rowGap); };

    const int order[] = { title, artist, albumArtist, album, genre, composer };
    for (int i = 0; i < 6; ++i)
        rows[(size_t) order[i]].editor->setBounds (editorsX, rowY (i), editorWidth, rowHeight);

    // Year, Track and Disc share row 6 in thirds. At the default width v is 116, Year spans
    // 348–456, Track spans 514–572 and Disc spans 624–696, leaving gaps for the Track and Disc
    // labels.
    const auto v = editorWidth / 3;
    rows[year].editor->setBounds (editorsX, rowY (6), v - 8, rowHeight);
    rows[track].editor->setBounds (editorsX + 50 + v, rowY (6), v - 58, rowHeight);
    rows[disc].editor->setBounds (editorsX + 44 + 2 * v, rowY (6), v - 44, rowHeight);
    rows[comment].editor->setBounds (editorsX, rowY (7), editorWidth, rowHeight);

    // Messages about one file share the button row; about several, they get
    // the band above it.
    if (editsSeveral())
        errorBox = { box.getX(), box.getBottom() - buttonRowHeight - 12 - severalExtraHeight, box.getWidth(), severalExtraHeight };
    else
        errorBox = { box.getX(), buttons.getY(), juce::jmax (0, getWidth() - 278 - box.getX()), buttonRowHeight };
}

void TagEditor::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    g.fillAll (palette.background);

    // The inset is capped at 70; a 200-pixel cover gives min(70, 92) = 70.
    const auto inset = juce::jmin (70.0f, (float) coverBox.getWidth() / 2.0f - 8.0f);
    // "Each song keeps its cover" appears only when no cover was painted, several songs are edited
    // and the cover was neither replaced nor removed.
    if (! paintCover (g, cover, coverBox, 10.0f, Icons::image, inset) && editsSeveral() && coverEdit == CoverEdit::unchanged)
    {
        g.setColour (palette.textDim);
        g.setFont (theme.font (12.0f, FontWeight::Regular));
        g.drawText ("Each song keeps its cover", coverBox.withTrimmedTop (coverBox.getHeight() - 36), juce::Justification::centred, true);
    }

    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.setColour (palette.textDim);
    for (int i = 0; i < fieldCount; ++i)
    {
        const auto bounds = rows[(size_t) i].editor->getBounds();
        // Track and Disc labels go in a 42-pixel box just left of their editors, because they
        // share Year's row; the other labels use the column at the cover's right plus 24.
        if (i == track || i == disc)
            g.drawText (rows[(size_t) i].label, bounds.getX() - 4 - 42, bounds.getY(), 42, bounds.getHeight(), juce::Justification::centredRight, true);
        else
            g.drawText (rows[(size_t) i].label, coverBox.getRight() + 24, bounds.getY(), labelWidth, bounds.getHeight(), juce::Justification::centredLeft, true);
    }

    if (error.isNotEmpty())
    {
        g.setColour (palette.danger);
        // Messages may wrap to five lines for several files and two for one.
        g.drawFittedText (error, errorBox, juce::Justification::centredLeft, editsSeveral() ? 5 : 2, 1.0f);
    }
}
} // namespace zelvo
