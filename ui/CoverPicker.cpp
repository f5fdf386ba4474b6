#include "ui/CoverPicker.h"

#include "core/BackgroundJob.h"
#include "metadata/ArtworkLoading.h"
#include "metadata/CoverImageFile.h"
#include "metadata/Tags.h"
#include "online/CoverFinder.h"
#include "playback/Player.h"
#include "ui/Icons.h"
#include "ui/Theme.h"
#include "ui/WindowTheme.h"

namespace zelvo
{
namespace
{
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
constexpr int dialogWidth = 696;
constexpr int dialogHeight = 634;
constexpr int tileWidth = 150;
constexpr int tileHeight = 196;
constexpr int columnStep = 166;
constexpr int rowStep = 212;
constexpr int margin = 24;
/** The dialog window; closing it (its button or Escape) ends it. */
class PickerWindow : public juce::DialogWindow
{
public:
    explicit PickerWindow (CoverPicker* picker)
        : juce::DialogWindow ("Find a cover", Theme::get().palette().background, true, true)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (picker, true);
        setResizable (true, false);
        setResizeLimits (400, 420, 1400, 1200);
        centreWithSize (getWidth(), getHeight());
    }

    void closeButtonPressed() override { exitModalState (0); }
};
} // namespace

CoverPicker::CoverPicker (Player& p, juce::int64 id)
    : player (p),
      songId (id),
      use ("Use this cover", Icons::check),
      imageFile ("Choose an image file...", Icons::image),
      cancel ("Cancel"),
      remove ("Remove online cover", Icons::deleteBin)
{
    const auto song = player.library().songById (songId);
    if (song)
        subtitleText = song->title + separator + (song->artist.isNotEmpty() ? song->artist : juce::String ("Unknown artist"));

    use.setPrimary (true);
    use.setTooltip ("Keep the selected cover for this song");
    use.onClick = [this] { useSelected(); };
    imageFile.setTooltip ("Write an image of your own into the song's file");
    imageFile.onClick = [this] { chooseImageFile(); };
    cancel.onClick = [this] { close(); };
    remove.setTooltip ("Forget the cover found online for this song; it is not looked up again");
    remove.onClick = [this] { removeOnlineCover(); };
    saveIntoFile.setTooltip ("Also embed the chosen cover in the audio file");

    for (auto* control : std::initializer_list<juce::Component*> { &use, &imageFile, &cancel, &remove, &saveIntoFile })
        addAndMakeVisible (control);

    setWantsKeyboardFocus (true);
    setSize (dialogWidth, dialogHeight);
    Theme::get().changes().addChangeListener (this);
    updateControls();

    if (song)
        player.coverFinder().searchFor (song->artist, song->title, song->duration,
                                        [this, flag = alive.share()] (const CoverSearchResult& result) {
                                            if (flag->load())
                                                searchAnswered (result);
                                        });
    else
        searchAnswered ({ {}, true });
}

CoverPicker::~CoverPicker()
{
    alive.clear();
    Theme::get().changes().removeChangeListener (this);
}

juce::Component* CoverPicker::show (Player& player, juce::int64 songId)
{
    auto* window = new PickerWindow (new CoverPicker (player, songId));
    window->enterModalState (true, nullptr, true);
    applyWindowTheme (*window);
    return window;
}

void CoverPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        window->setBackgroundColour (Theme::get().palette().background);
        applyWindowTheme (*window);
    }
    sendLookAndFeelChange();
    repaint();
}

void CoverPicker::searchAnswered (const CoverSearchResult& result)
{
    searching = false;
    tileList.clear();
    for (const auto& candidate : result.candidates)
    {
        if ((int) tileList.size() == maxTiles)
            break;
        tileList.push_back ({ candidate, {}, {} });
    }

    selected = ! tileList.empty() && tileList.front().candidate.exact ? 0 : -1;
    if (tileList.empty())
        statusText = result.complete ? "Nothing found online. If it's one of your own tracks, choose an image file instead."
                                     : "Couldn't reach Deezer or iTunes. Check your connection and try again.";
    else
        statusText = {};

    fetchThumbnails();
    updateControls();
    resized();
    repaint();
}

void CoverPicker::fetchThumbnails()
{
    for (size_t i = 0; i < tileList.size(); ++i)
    {
        const auto address = tileList[i].candidate.thumbnailUrl;
        if (address.isEmpty())
            continue;

        BackgroundJob::start<juce::Image> (
            player.networkPool(), "Cover thumbnail", alive.share(),
            [address] (const BackgroundJob::ShouldStop& shouldStop) {
                const auto bytes = CoverFinder::downloadThumbnail (address, shouldStop);
                return bytes.isEmpty() || shouldStop() ? juce::Image() : decodeImage (bytes);
            },
            [this, i] (juce::Image image) {
                if (image.isValid() && i < tileList.size())
                {
                    tileList[i].thumbnail = image;
                    repaint (tileList[i].bounds);
                }
            });
    }
}

void CoverPicker::selectTile (int index)
{
    selected = index >= 0 && index < (int) tileList.size() ? index : -1;
    updateControls();
    repaint();
}

void CoverPicker::updateControls()
{
    use.setEnabled (selected >= 0 && ! busy);
    const auto song = player.library().songById (songId);
    remove.setVisible (song && song->hasOnlineCover);
}

void CoverPicker::setStatus (const juce::String& text)
{
    statusText = text;
    repaint();
}

juce::String CoverPicker::statusLine() const
{
    if (searching)
        return "Searching Deezer and iTunes...";
    if (statusText.isNotEmpty())
        return statusText;
    return "Pick a cover. The first one is the best match; double-click to use it straight away.";
}

void CoverPicker::useSelected()
{
    if (selected < 0 || selected >= (int) tileList.size() || busy)
        return;

    busy = true;
    setStatus ("Downloading...");
    updateControls();

    const bool writeIntoFile = saveIntoFile.getToggleState();
    player.coverFinder().useCandidate (songId, tileList[(size_t) selected].candidate, alive.share(),
                                       [this, flag = alive.share(), writeIntoFile] (const juce::MemoryBlock& bytes) {
                                           if (flag->load())
                                               candidateStored (bytes, writeIntoFile);
                                       });
}

void CoverPicker::candidateStored (const juce::MemoryBlock& bytes, bool writeIntoFile)
{
    busy = false;
    if (bytes.isEmpty())
    {
        setStatus ("That cover couldn't be downloaded. Try another one.");
        updateControls();
        return;
    }

    if (writeIntoFile && player.setArtworkForSongs ({ songId }, { bytes, CoverImageFile::mimeTypeOf (bytes) }) == 0)
    {
        setStatus ("The cover is set in ZELVO, but couldn't be written into the file. It may be read-only or open in another program.");
        updateControls();
        return;
    }

    close();
}

void CoverPicker::chooseImageFile()
{
    SystemFileChooser::Request request;
    request.title = "Choose a cover image";
    request.filterName = "Images";
    request.patterns = { "*.jpg", "*.jpeg", "*.png" };
    const juce::Component::SafePointer<CoverPicker> safe (this);
    // Using the file may close the picker: the answer is handed on after
    // the chooser is done with it.
    chooser.open (request, [safe] (const juce::File& file) {
        juce::MessageManager::callAsync ([safe, file] {
            if (safe != nullptr && file.existsAsFile())
                safe->useImageFile (file);
        });
    });
}

void CoverPicker::useImageFile (const juce::File& file)
{
    const auto cover = CoverImageFile::read (file);
    if (! cover)
    {
        setStatus ("That file isn't an image ZELVO can read.");
        return;
    }

    if (player.setArtworkForSongs ({ songId }, cover->picture) == 0)
    {
        setStatus ("Couldn't write to the file. It may be read-only or open in another program.");
        return;
    }

    close();
}

void CoverPicker::removeOnlineCover()
{
    player.removeArtwork (songId);
    setStatus ("The cover found online is removed; ZELVO won't look this song up again.");
    updateControls();
    resized();
}

void CoverPicker::close()
{
    if (onClose != nullptr)
    {
        onClose();
        return;
    }
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

bool CoverPicker::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (key == juce::KeyPress::returnKey && selected >= 0)
    {
        useSelected();
        return true;
    }

    const int columns = 4;
    const int count = (int) tileList.size();
    int step = 0;
    if (key == juce::KeyPress::leftKey) step = -1;
    else if (key == juce::KeyPress::rightKey) step = 1;
    else if (key == juce::KeyPress::upKey) step = -columns;
    else if (key == juce::KeyPress::downKey) step = columns;
    if (step == 0 || count == 0)
        return false;

    selectTile (selected < 0 ? 0 : juce::jlimit (0, count - 1, selected + step));
    return true;
}

int CoverPicker::tileAt (juce::Point<int> position) const
{
    for (size_t i = 0; i < tileList.size(); ++i)
        if (tileList[i].bounds.contains (position))
            return (int) i;
    return -1;
}

void CoverPicker::mouseMove (const juce::MouseEvent& e)
{
    const auto index = tileAt (e.getPosition());
    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void CoverPicker::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void CoverPicker::mouseDown (const juce::MouseEvent& e)
{
    const auto index = tileAt (e.getPosition());
    if (index >= 0)
        selectTile (index);
}

void CoverPicker::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto index = tileAt (e.getPosition());
    if (index < 0)
        return;
    selectTile (index);
    useSelected();
}

void CoverPicker::resized()
{
    // Four columns while they fit; a narrower dialog wraps the tiles.
    const int columns = juce::jlimit (1, 4, (getWidth() - 2 * margin + (columnStep - tileWidth)) / columnStep);
    for (size_t i = 0; i < tileList.size(); ++i)
    {
        const int column = (int) i % columns, row = (int) i / columns;
        tileList[i].bounds = { margin + column * columnStep, 96 + row * rowStep, tileWidth, tileHeight };
    }

    auto bottom = getLocalBounds().reduced (margin).removeFromBottom (36);
    use.setBounds (bottom.removeFromRight (use.idealWidth()));
    bottom.removeFromRight (8);
    cancel.setBounds (bottom.removeFromRight (juce::jmin (100, cancel.idealWidth())));
    imageFile.setBounds (bottom.removeFromLeft (imageFile.idealWidth()));
    bottom.removeFromLeft (16);
    saveIntoFile.setBounds (bottom.removeFromLeft (juce::jmin (240, juce::jmax (0, bottom.getWidth() - 8))));

    remove.setBounds (getWidth() - margin - remove.idealWidth(), margin, remove.idealWidth(), 36);
}

void CoverPicker::paint (juce::Graphics& g)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    g.fillAll (palette.background);

    const int textRight = remove.isVisible() ? remove.getX() - 12 : getWidth() - margin;
    const juce::Rectangle<int> lines (margin, margin, juce::jmax (0, textRight - margin), 48);
    g.setColour (palette.text);
    g.setFont (theme.font (17.0f, FontWeight::Medium));
    g.drawText (subtitleText, lines.withHeight (24), juce::Justification::centredLeft, true);
    g.setColour (palette.textDim);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    g.drawFittedText (statusLine(), lines.withTrimmedTop (26), juce::Justification::topLeft, 2, 1.0f);

    for (int i = 0; i < (int) tileList.size(); ++i)
        paintTile (g, i);
}

void CoverPicker::paintTile (juce::Graphics& g, int index)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const auto& tile = tileList[(size_t) index];
    const auto image = tile.bounds.withHeight (tileWidth).toFloat();

    if (tile.thumbnail.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (image, 8.0f);
        g.reduceClipRegion (clip);
        g.drawImage (tile.thumbnail, image, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
    }
    else
    {
        g.setColour (palette.pressed);
        g.fillRoundedRectangle (image, 8.0f);
        drawIcon (g, Icons::album, image.withSizeKeepingCentre (48.0f, 48.0f), palette.textDim);
    }

    if (index == selected)
    {
        g.setColour (palette.accent);
        g.drawRoundedRectangle (image.reduced (1.0f), 8.0f, 2.0f);
    }
    else if (index == hovered)
    {
        g.setColour (palette.text.withAlpha (0.4f));
        g.drawRoundedRectangle (image.reduced (0.5f), 8.0f, 1.0f);
    }

    if (index == 0 && tile.candidate.exact)
    {
        const juce::Rectangle<float> badge (image.getX() + 6.0f, image.getY() + 6.0f, 80.0f, 20.0f);
        g.setColour (palette.accent);
        g.fillRoundedRectangle (badge, 10.0f);
        g.setColour (palette.onAccent);
        g.setFont (theme.font (11.0f, FontWeight::Medium));
        g.drawText ("Best match", badge, juce::Justification::centred, false);
    }

    const auto text = tile.bounds.withTrimmedTop (tileWidth + 4);
    g.setColour (palette.text);
    g.setFont (theme.font (12.5f, FontWeight::Medium));
    g.drawText (tile.candidate.album, text.withHeight (20), juce::Justification::centredLeft, true);
    g.setColour (palette.textDim);
    g.setFont (theme.font (11.5f, FontWeight::Regular));
    g.drawText (tile.candidate.artist + separator + tile.candidate.service, text.withTrimmedTop (20).withHeight (18),
                juce::Justification::centredLeft, true);
}
} // namespace zelvo
