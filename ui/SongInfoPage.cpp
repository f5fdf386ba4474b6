/*
 * Shows one song, picked by the route's id: the cover and titles, buttons to play it, edit its
 * tags and show its file, then a details column and a column of similar tracks from Last.fm.
 * show() resets the similar-track state, asks Last.fm, and refreshes. refresh() sets which buttons
 * are visible, rebuilds the loudness rows and lays the page out again. paint() fetches the song
 * from the library on each paint. paintSimilar records where the clickable rows landed, and
 * mouseMove and mouseUp hit-test against that record. Library changes trigger a refresh, and
 * arriving covers trigger a repaint.
 */
#include "ui/SongInfoPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/CoverArt.h"
#include "ui/Dialogs.h"
#include "ui/FileManager.h"
#include "ui/Navigator.h"
#include "ui/SongDetails.h"
#include "ui/Theme.h"

namespace zelvo
{
namespace
{
// The cover's largest side. It shrinks on small pages, and the Location row is given room for two
// lines of path.
constexpr int coverSide = 260;
constexpr int rowHeight = 24;
constexpr int locationRowHeight = 40;
} // namespace

SongInfoPage::SongInfoPage (Player& p, Navigator& n) : player (p), navigator (n)
{
    play.setPrimary (true);
    play.setTooltip ("Play this song");
    edit.setTooltip ("Change the title, artists, album, numbers and cover in the file");
    showFile.setTooltip ("Open the song's folder with the file selected");
    // The id is kept after its song leaves the library, so each click checks that the song is
    // still there before acting.
    play.onClick = [this] {
        if (player.library().contains (id))
            player.playSongs ({ id }, 0, false);
    };
    edit.onClick = [this] {
        if (player.library().contains (id))
            navigator.editTags (id);
    };
    showFile.onClick = [this] { showInFileManager(); };
    backButton.onClick = [this] { navigator.back(); };

    // The casts let one initializer list hold the different button types.
    for (juce::Component* c : { (juce::Component*) &play, (juce::Component*) &edit, (juce::Component*) &showFile,
                                (juce::Component*) &backButton })
        addAndMakeVisible (c);

    // These registrations are undone in the destructor, in reverse order.
    player.addListener (this);
    player.artworkCache().addChangeListener (this);
}

SongInfoPage::~SongInfoPage()
{
    player.artworkCache().removeChangeListener (this);
    player.removeListener (this);
}

void SongInfoPage::show (const Route& route)
{
    // Clearing all the similar-track state first keeps the previous song's tracks, matched ids and
    // clickable rows from appearing under the new song.
    id = route.id;
    similar.clear();
    similarSongIds.clear();
    similarRows.clear();
    loadingSimilar = false;

    const auto shown = song();
    // A request needs an artist and Last.fm credentials. Without them loadingSimilar stays false,
    // and paintSimilar shows either the credentials hint or "None found.".
    if (shown && shown->artist.isNotEmpty() && player.lastFm().hasApiCredentials())
    {
        loadingSimilar = true;
        // An answer for a song the page no longer shows is still kept and
        // shown: earlier requests are not cancelled.
        player.lastFm().similarTracks (shown->artist, shown->title,
                                       [safe = juce::Component::SafePointer<SongInfoPage> (this)] (const std::vector<LastFm::SimilarTrack>& tracks) {
                                           if (safe != nullptr)
                                               safe->similarArrived (tracks);
                                       });
    }
    refresh();
}

void SongInfoPage::similarArrived (const std::vector<LastFm::SimilarTrack>& tracks)
{
    similar = tracks;
    loadingSimilar = false;

    // Exact title and artist, matched once per answer rather than per paint.
    similarSongIds.assign (similar.size(), 0);
    // For each track, the first matching song in allSongs order wins, and later matches are
    // skipped because the slot is no longer 0.
    for (const auto& candidate : player.library().allSongs())
        for (size_t i = 0; i < similar.size(); ++i)
            if (similarSongIds[i] == 0 && candidate.title == similar[i].title && candidate.artist == similar[i].artist)
                similarSongIds[i] = candidate.id;
    repaint();
}

juce::int64 SongInfoPage::similarSongAt (juce::Point<int> position) const
{
    // similarRows holds only rows that lead to a library song, placed where they were last
    // painted, so a hit always follows what is on screen.
    for (const auto& row : similarRows)
        if (row.songId != 0 && row.area.contains (position))
            return row.songId;
    return 0;
}

void SongInfoPage::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (similarSongAt (e.getPosition()) != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void SongInfoPage::mouseUp (const juce::MouseEvent& e)
{
    // mouseWasClicked leaves out drags. The target goes into the route field that show() reads as
    // the song's id.
    if (const auto target = similarSongAt (e.getPosition()); target != 0 && e.mouseWasClicked())
        navigator.navigate ({ PageId::songInfo, {}, {}, target });
}

void SongInfoPage::refresh()
{
    // Without a known song, all three buttons are hidden. Edit is also disabled when the navigator
    // cannot edit tags.
    const bool known = player.library().contains (id);
    play.setVisible (known);
    edit.setVisible (known);
    edit.setEnabled (navigator.canEditTags());
    showFile.setVisible (known);

    loudnessRows.clear();
    if (const auto shown = song())
    {
        // The gain it plays at where it stands in the queue now, or on its own.
        const bool inOrder = shown->id == player.currentSongId()
                          && LoudnessLevelling::playsInAlbumOrder (*shown, player.queue(),
                                                                   [this] (juce::int64 s) { return player.library().songById (s); });
        const auto& levelling = player.loudnessLevelling();
        // current() gives nothing for a song with no measurement, and loudnessDetails shows that
        // as "Not measured yet". Levelling counts as on for every mode except off.
        loudnessRows = loudnessDetails (SongLoudnessTable (player.library().database()).current (shown->id),
                                        levelling.gainFor (*shown, inOrder),
                                        levelling.choices().mode != LoudnessLevelling::Mode::off);
    }
    // The page is laid out again first, then repainted with the new rows.
    resized();
    repaint();
}

std::optional<Song> SongInfoPage::song() const
{
    return player.library().songById (id);
}

void SongInfoPage::showInFileManager()
{
    const auto shown = song();
    if (! shown)
        return;
    // The outcome arrives through the callback, and only a failure is reported to the user.
    FileManager::showItem (player.networkPool(), juce::File (shown->path), [] (FileManager::Outcome outcome) {
        if (outcome == FileManager::Outcome::failed)
            Dialogs::tell ("Show in file manager", "ZELVO couldn't open a file manager here. Neither a file manager service nor xdg-open answered.");
    });
}

void SongInfoPage::resized()
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    backButton.setBounds (8, 24, 32, 32);
    // The cover is at most 260 pixels a side, limited by the width less 96 and the height less 48,
    // and never negative. On a 300 by 200 page it becomes 204 by 152, which is not square.
    coverArea = { x + 48, y + 24, juce::jmax (0, juce::jmin (w - 96, coverSide)), juce::jmax (0, juce::jmin (h - 48, coverSide)) };

    auto pillX = coverArea.getRight() + 32;
    // Pills run left to right, starting 32 pixels past the cover, 8 pixels apart and aligned with
    // its bottom edge. Hidden pills still take their place in the row.
    for (auto* pill : { &play, &edit, &showFile })
    {
        const auto width = pill->idealWidth();
        pill->setBounds (pillX, coverArea.getBottom() - 36, width, 36);
        pillX += width + 8;
    }

    const auto columnsTop = coverArea.getBottom() + 24;
    // Below the cover, the details column gets half of the width less 96. Similar tracks take the
    // rest after a 24-pixel gap and a 48-pixel right margin. For w = 1000, details span from 48 to
    // 500, and the similar column starts at 524 and is 428 wide.
    const auto half = juce::jmax (0, (w - 96) / 2);
    detailsArea = { x + 48, columnsTop, half, juce::jmax (0, y + h - columnsTop) };
    similarArea = { detailsArea.getRight() + 24, columnsTop, juce::jmax (0, x + w - 48 - detailsArea.getRight() - 24),
                    detailsArea.getHeight() };
}

void SongInfoPage::paint (juce::Graphics& g)
{
    const auto shown = song();
    // Nothing is drawn for an id the library no longer has.
    if (! shown)
        return;

    const auto& theme = Theme::get();
    const auto& palette = theme.palette();

    // Cover
    const auto image = player.artworkCache().get (shown->id, shown->path, ArtworkCache::Size::large);
    // Covers that load later come in through changeListenerCallback, which repaints just this
    // area.
    paintCover (g, image, coverArea, 12.0f, Icons::musicNote, (float) coverArea.getWidth() * 0.32f);

    // Titles beside the cover
    const auto textX = coverArea.getRight() + 32;
    const auto textWidth = juce::jmax (0, getWidth() - 80 - textX);
    g.setColour (palette.accent);
    g.setFont (theme.font (30.0f, FontWeight::SemiBold));
    // The title may take up to two lines of its 76-pixel box. The artist and album lines sit at
    // fixed offsets below the cover's top edge.
    g.drawFittedText (shown->title, { textX, coverArea.getY() + 16, textWidth, 76 }, juce::Justification::topLeft, 2, 1.0f);

    g.setColour (palette.text);
    g.setFont (theme.font (16.0f, FontWeight::Medium));
    g.drawText (shown->artist.isNotEmpty() ? shown->artist : juce::String ("Unknown artist"),
                juce::Rectangle<int> (textX, coverArea.getY() + 92, textWidth, 26), juce::Justification::centredLeft, true);

    juce::StringArray albumParts { shown->album.isNotEmpty() ? shown->album : juce::String ("Unknown album") };
    // The year is added to the album line only when it is known.
    if (shown->year >= 1)
        albumParts.add (juce::String (shown->year));
    const auto albumLine = joinSubtitle (albumParts);
    g.setColour (palette.textDim);
    g.setFont (theme.font (14.0f, FontWeight::Regular));
    g.drawText (albumLine, juce::Rectangle<int> (textX, coverArea.getY() + 118, textWidth, 24), juce::Justification::centredLeft, true);

    paintDetails (g, *shown);
    paintSimilar (g);
}

void SongInfoPage::paintSimilar (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    // The clickable rows are rebuilt on every paint. Because this happens before the early
    // returns, no row is clickable while loading, without credentials, or when nothing was found.
    similarRows.clear();

    auto column = similarArea;
    g.setColour (palette.accent);
    g.setFont (theme.font (17.0f, FontWeight::Medium));
    g.drawText ("Similar tracks", column.removeFromTop (32), juce::Justification::centredLeft, true);

    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.setColour (palette.textDim);
    if (! player.lastFm().hasApiCredentials())
    {
        g.drawFittedText ("Add a Last.fm API key in Settings to see similar tracks.", column.removeFromTop (40),
                          juce::Justification::topLeft, 2, 1.0f);
        return;
    }
    if (loadingSimilar)
    {
        g.drawText ("Loading...", column.removeFromTop (rowHeight), juce::Justification::centredLeft, true);
        return;
    }
    if (similar.empty())
    {
        g.drawText ("None found.", column.removeFromTop (rowHeight), juce::Justification::centredLeft, true);
        return;
    }

    // Rows stop once another 24-pixel row no longer fits. Tracks past that point are neither drawn
    // nor clickable.
    for (size_t i = 0; i < similar.size() && column.getHeight() >= rowHeight; ++i)
    {
        const auto row = column.removeFromTop (rowHeight);
        // similarSongIds is sized together with similar in similarArrived, and the bound check
        // gives 0 in any other case.
        const auto target = i < similarSongIds.size() ? similarSongIds[i] : 0;
        // Tracks found in the library are drawn in the accent colour. The others are drawn in
        // dimmed text.
        g.setColour (target != 0 ? palette.accent : palette.text.withAlpha (0.85f));
        g.drawText (joinSubtitle ({ similar[i].title, similar[i].artist }), row, juce::Justification::centredLeft, true);
        if (target != 0)
            similarRows.push_back ({ row, target });
    }
}

void SongInfoPage::paintDetails (juce::Graphics& g, const Song& shown)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();

    auto column = detailsArea;
    g.setColour (palette.accent);
    g.setFont (theme.font (17.0f, FontWeight::Medium));
    g.drawText ("Details", column.removeFromTop (32), juce::Justification::centredLeft, true);

    // Labels get at most 110 pixels, and the values take the rest of the row.
    const auto labelWidth = juce::jmin (column.getWidth(), 110);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    auto details = songDetails (shown);
    // After the key, with the song's other figures.
    details.insert (details.begin() + juce::jmin ((int) details.size(), 2), loudnessRows.begin(), loudnessRows.end());
    for (const auto& detail : details)
    {
        // Location gets 40 pixels so that its path can wrap. The first row that does not fit ends
        // the list, so the lower rows disappear on short pages.
        const auto height = detail.label == "Location" ? locationRowHeight : rowHeight;
        if (column.getHeight() < height)
            break;
        auto row = column.removeFromTop (height);
        g.setColour (palette.textDim);
        g.drawText (detail.label, row.removeFromLeft (labelWidth), juce::Justification::topLeft, true);
        g.setColour (palette.text);
        g.drawFittedText (detail.value, row, juce::Justification::topLeft, 2, 1.0f);
    }
}

void SongInfoPage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Covers came in.
    if (isVisible())
        repaint (coverArea);
}

void SongInfoPage::libraryChanged()
{
    // A hidden page skips the work, and show() refreshes the page anyway when it is opened.
    if (isVisible())
        refresh();
}
} // namespace zelvo
