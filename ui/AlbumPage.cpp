/*
 * A page for one album: a cover, the title, the artist and a line of facts above a SongTable of
 * the album's songs, with play, shuffle and back buttons. show takes the album and artist from the
 * route. refresh reloads the songs and works out the total length, the latest year and the first
 * song with artwork, all of which paint reads. A library change asks for a paced refresh only
 * while the page is showing, and new artwork only repaints the cover. The destructor removes the
 * listeners the constructor added, in reverse order.
 */
#include "ui/AlbumPage.h"

#include "playback/Player.h"
#include "ui/CountText.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

namespace zelvo
{
AlbumPage::AlbumPage (Player& p, Navigator& navigator)
    : player (p), songs (p, navigator, SongTable::Mode::album)
{
    shuffle.setPrimary (true);
    // Both buttons play the table's current list from index 0; only shuffle's flag differs.
    play.onClick = [this] { player.playSongs (Library::idsOf (songs.songs()), 0, false); };
    shuffle.onClick = [this] { player.playSongs (Library::idsOf (songs.songs()), 0, true); };
    backButton.onClick = [&navigator] { navigator.back(); };
    songs.onChange = [this] { refresh(); };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &songs, &play, &shuffle, &backButton })
        addAndMakeVisible (c);

    player.addListener (this);
    player.artworkCache().addChangeListener (this);
}

AlbumPage::~AlbumPage()
{
    player.artworkCache().removeChangeListener (this);
    player.removeListener (this);
}

void AlbumPage::show (const Route& route)
{
    album = route.name;
    artist = route.artist;
    refresh();
}

void AlbumPage::refresh()
{
    // Any pending paced refresh is dropped, since this call does the work now.
    pacer.cancel();
    auto list = player.library().songsOfAlbum (album, artist);
    total = 0.0;
    year = 0;
    coverSong = 0;
    for (const auto& song : list)
    {
        total += song.duration;
        // The newest year among the songs wins, and it stays 0 when none has a year, so facts
        // leaves it out.
        year = juce::jmax (year, song.year);
        // The first song in list order that has artwork supplies the cover.
        if (coverSong == 0 && song.hasArtwork)
            coverSong = song.id;
    }
    songs.setSongs (std::move (list));
    repaint();
}

juce::String AlbumPage::facts() const
{
    const auto countAndLength = joinSubtitle ({ countText ((int) songs.songs().size(), "song"), Library::formatDuration (total) });
    // A year of 1 or more goes in front of the count and length; otherwise only those two show.
    return year >= 1 ? joinSubtitle ({ juce::String (year), countAndLength }) : countAndLength;
}

void AlbumPage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Covers came in.
    repaint (cover);
}

void AlbumPage::libraryChanged()
{
    // A hidden page skips the reload and is brought up to date when show calls refresh.
    if (isShowing())
        pacer.request();
}

void AlbumPage::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& colours = theme.palette();
    const auto square = cover.toFloat();

    juce::Image image;
    // The cover song is looked up again on each paint. If it is gone, the placeholder is drawn
    // instead.
    if (coverSong != 0)
        if (const auto song = player.library().songById (coverSong))
            image = player.artworkCache().get (song->id, song->path, ArtworkCache::Size::large);

    juce::Path shape;
    shape.addRoundedRectangle (square, 12.0f);
    if (image.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        // The image is clipped to the rounded square, and fillDestination crops it to fill the
        // whole square.
        g.drawImage (image, square, juce::RectanglePlacement::fillDestination);
    }
    else if (! cover.isEmpty())
    {
        g.setColour (colours.pressed);
        g.fillPath (shape);
        drawIcon (g, Icons::album, square.reduced (square.getWidth() * 0.3f), colours.textDim);
    }

    const auto left = cover.getRight() + 24;
    // 72 pixels stay free on the right, and the width never goes below zero.
    const auto width = juce::jmax (0, getWidth() - 72 - left);
    const auto top = cover.getY();

    g.setColour (colours.textDim);
    g.setFont (theme.font (12.0f, FontWeight::Medium));
    g.drawText ("ALBUM", left, top + 8, width, 20, juce::Justification::centredLeft, true);

    g.setColour (colours.accent);
    g.setFont (theme.font (30.0f, FontWeight::SemiBold));
    g.drawFittedText (album, left, top + 28, width, 44, juce::Justification::centredLeft, 1, 0.6f);

    g.setColour (colours.text);
    g.setFont (theme.font (15.0f, FontWeight::Medium));
    g.drawText (artist, left, top + 72, width, 24, juce::Justification::centredLeft, true);

    g.setColour (colours.textDim);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.drawText (facts(), left, top + 96, width, 22, juce::Justification::centredLeft, true);
}

void AlbumPage::resized()
{
    backButton.setBounds (8, 24, 32, 32);

    // The top band is at most 220 pixels tall. For example, at 800x600 the band is 220 and side is
    // min(704, 180) = 180, so the cover is (48, 20, 180, 180) and the pills' bottoms line up with
    // it at 200.
    const auto band = juce::jmin (getHeight(), 220);
    const auto side = juce::jmax (0, juce::jmin (getWidth() - 96, band - 40));
    cover = { 48, 20, side, side };

    auto x = cover.getRight() + 24;
    for (auto* pill : { &play, &shuffle })
    {
        pill->setBounds (x, cover.getBottom() - 36, pill->idealWidth(), 36);
        x += pill->idealWidth() + 8;
    }

    // The song table fills everything below the band, inset 20 on each side and 4 at the bottom.
    songs.setBounds (getLocalBounds().withTrimmedTop (band).withTrimmedLeft (20).withTrimmedRight (20).withTrimmedBottom (4));
}
} // namespace zelvo
