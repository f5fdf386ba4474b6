/*
 * Runs the cover dialog's view. It lays out up to eight candidate tiles and the buttons, paints
 * them, and turns mouse, key and button input into calls on its CoverSearchSession, which does the
 * searching and keeping. The session's callbacks come back here to re-check the buttons, lay the
 * tiles out again and repaint. open closes any open picker and wraps a new one in a dialog tied to
 * an owner component; deleting the owner takes the dialog down at once. tiles holds each
 * candidate's rectangle and is rebuilt by resized whenever the candidates change.
 */
#include "ui/CoverPicker.h"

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
// Tiles are 150 wide and 196 high, a square image plus 46 pixels of text; steps of 166 and 212
// leave 16 pixels between tiles.
constexpr int tileWidth = 150;
constexpr int tileHeight = 196;
constexpr int columnStep = 166;
constexpr int rowStep = 212;
constexpr int margin = 24;

/** Every picker's window on the screen: one picker at a time. */
void closeOpenPickers()
{
    auto& desktop = juce::Desktop::getInstance();
    // Windows are collected first and deleted afterwards, because deleting while walking the
    // desktop's list would shift the indices; a SafePointer turns null for any window that is
    // already gone.
    juce::Array<juce::Component::SafePointer<juce::Component>> open;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            if (dynamic_cast<CoverPicker*> (window->getContentComponent()) != nullptr)
                open.add (window);
    for (auto& window : open)
        delete window.getComponent();
}
} // namespace

CoverPicker::CoverPicker (Player& player, juce::int64 songId)
    : search (player, songId),
      use ("Use this cover", Icons::check),
      imageFile ("Choose an image file...", Icons::image),
      cancel ("Cancel"),
      remove ("Remove online cover", Icons::deleteBin)
{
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

    // New candidates change the tile count, so the tiles are laid out again before repainting.
    search.onCandidatesChanged = [this]
    {
        updateControls();
        resized();
        repaint();
    };
    // Only the tile of the thumbnail that arrived is repainted.
    search.onThumbnailArrived = [this] (int index) { repaint (tileBounds (index)); };
    search.onStateChanged = [this]
    {
        updateControls();
        resized();
        repaint();
    };
    search.onDone = [this] { close(); };

    setWantsKeyboardFocus (true);
    setSize (dialogWidth, dialogHeight);
    Theme::get().changes().addChangeListener (this);
    updateControls();
    // The search starts only after every callback is set, so even an answer given at once reaches
    // them.
    search.search();
}

CoverPicker::~CoverPicker()
{
    // owner is a SafePointer, so it is null once the owner has gone and componentBeingDeleted has
    // already unhooked the listener.
    if (owner != nullptr)
        owner->removeComponentListener (this);
    Theme::get().changes().removeChangeListener (this);
}

void CoverPicker::open (Player& player, juce::int64 songId, juce::Component& owner)
{
    // Closing comes before the song check, so an open picker goes even when the song is unknown
    // and nothing new opens.
    closeOpenPickers();
    if (! player.library().songById (songId))
        return;

    auto* picker = new CoverPicker (player, songId);
    picker->owner = &owner;
    // Listening to the owner lets componentBeingDeleted take the dialog down together with it.
    owner.addComponentListener (picker);

    juce::DialogWindow::LaunchOptions options;
    // The dialog owns the picker, so deleting the window deletes the picker too.
    options.content.setOwned (picker);
    options.dialogTitle = "Find a cover";
    options.dialogBackgroundColour = Theme::get().palette().background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;
    if (auto* window = options.launchAsync())
    {
        // The window took its size before it took the system's title bar;
        // the picker keeps the size it asked for.
        window->setContentComponentSize (dialogWidth, dialogHeight);
        // Limits run from 400 to 1400 wide and 420 to 1200 high; at a 400-pixel content width the
        // tiles wrap to two columns.
        window->setResizeLimits (400, 420, 1400, 1200);
        window->centreWithSize (window->getWidth(), window->getHeight());
        applyWindowTheme (*window);
    }
}

void CoverPicker::componentBeingDeleted (juce::Component& component)
{
    // The owner goes before the player does: the picker, which works for the
    // player, goes with it and at once.
    component.removeComponentListener (this);
    owner = nullptr;
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        delete window;
}

void CoverPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        window->setBackgroundColour (Theme::get().palette().background);
        applyWindowTheme (*window);
    }
    // Children restyle on the look-and-feel change, and the repaint redraws the tiles in the new
    // palette.
    sendLookAndFeelChange();
    repaint();
}

void CoverPicker::updateControls()
{
    // Use is enabled only with a selection and no download running; Remove shows only while the
    // song has an online cover.
    use.setEnabled (search.canUseSelected());
    remove.setVisible (search.hasOnlineCover());
}

void CoverPicker::useSelected()
{
    search.useSelected (saveIntoFile.getToggleState());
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
            // A cancelled choice yields no existing file, and a picker deleted meanwhile leaves
            // safe null; either way nothing happens.
            if (safe != nullptr && file.existsAsFile())
                safe->useImageFile (file);
        });
    });
}

void CoverPicker::useImageFile (const juce::File& file)
{
    search.useImageFile (file);
}

void CoverPicker::removeOnlineCover()
{
    search.removeOnlineCover();
}

void CoverPicker::close()
{
    // A set onClose replaces closing entirely; only without it does the enclosing dialog's modal
    // state end, with result 0.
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
    const int selected = search.selected();
    if (key == juce::KeyPress::returnKey && selected >= 0)
    {
        useSelected();
        return true;
    }

    // Arrow keys move by one tile or one row of four. jlimit keeps the result in range, so Down
    // from tile 6 of 8 goes to 7, and any arrow with nothing selected selects tile 0.
    const int columns = 4;
    const int count = (int) search.candidates().size();
    int step = 0;
    if (key == juce::KeyPress::leftKey) step = -1;
    else if (key == juce::KeyPress::rightKey) step = 1;
    else if (key == juce::KeyPress::upKey) step = -columns;
    else if (key == juce::KeyPress::downKey) step = columns;
    // Other keys, or an empty candidate list, return false so the key goes on to other handlers.
    if (step == 0 || count == 0)
        return false;

    selectTile (selected < 0 ? 0 : juce::jlimit (0, count - 1, selected + step));
    return true;
}

int CoverPicker::tileAt (juce::Point<int> position) const
{
    // Scans at most eight rectangles; the first one that contains the point wins.
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].contains (position))
            return (int) i;
    return -1;
}

juce::Rectangle<int> CoverPicker::tileBounds (int index) const
{
    return index >= 0 && index < (int) tiles.size() ? tiles[(size_t) index] : juce::Rectangle<int>();
}

void CoverPicker::mouseMove (const juce::MouseEvent& e)
{
    const auto index = tileAt (e.getPosition());
    // Repaints only when the hovered tile changes, not on every move.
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
    // Selects first, so useSelected acts on the tile that was double-clicked.
    selectTile (index);
    useSelected();
}

void CoverPicker::resized()
{
    // Four columns while they fit; a narrower dialog wraps the tiles.
    const int columns = juce::jlimit (1, 4, (getWidth() - 2 * margin + (columnStep - tileWidth)) / columnStep);
    tiles.clear();
    for (size_t i = 0; i < search.candidates().size(); ++i)
    {
        const int column = (int) i % columns, row = (int) i / columns;
        // Rows start at y 96, below the 24-pixel margin, the 48 pixels of subtitle and status, and
        // another 24.
        tiles.push_back ({ margin + column * columnStep, 96 + row * rowStep, tileWidth, tileHeight });
    }

    // The bottom 36 pixels inside the margin hold the buttons: Use at the right, then 8 pixels and
    // Cancel at most 100 wide; the image-file button at the left, then 16 pixels and the toggle at
    // most 240 wide, clamped to zero when the row is too narrow.
    auto bottom = getLocalBounds().reduced (margin).removeFromBottom (36);
    use.setBounds (bottom.removeFromRight (use.idealWidth()));
    bottom.removeFromRight (8);
    cancel.setBounds (bottom.removeFromRight (juce::jmin (100, cancel.idealWidth())));
    imageFile.setBounds (bottom.removeFromLeft (imageFile.idealWidth()));
    bottom.removeFromLeft (16);
    saveIntoFile.setBounds (bottom.removeFromLeft (juce::jmin (240, juce::jmax (0, bottom.getWidth() - 8))));

    // Remove sits at the top right, level with the subtitle; paint stops the text 12 pixels short
    // of it while it is visible.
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
    g.drawText (search.subtitle(), lines.withHeight (24), juce::Justification::centredLeft, true);
    g.setColour (palette.textDim);
    g.setFont (theme.font (13.0f, FontWeight::Regular));
    // The status may wrap onto a second line under the 24-pixel subtitle.
    g.drawFittedText (statusLine(), lines.withTrimmedTop (26), juce::Justification::topLeft, 2, 1.0f);

    // Painting stops at the shorter of the two vectors, so every index is valid in both.
    const auto shown = juce::jmin (tiles.size(), search.candidates().size());
    for (size_t i = 0; i < shown; ++i)
        paintTile (g, (int) i);
}

void CoverPicker::paintTile (juce::Graphics& g, int index)
{
    const auto& theme = Theme::get();
    const auto& palette = theme.palette();
    const auto& tile = search.candidates()[(size_t) index];
    const auto bounds = tiles[(size_t) index];
    // The image takes the tile's top square, 150 by 150, and the text goes below it.
    const auto image = bounds.withHeight (tileWidth).toFloat();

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

    // Selection wins over hover: a 2-pixel accent ring, inset one pixel so the stroke stays inside
    // the rounded image.
    if (index == search.selected())
    {
        g.setColour (palette.accent);
        g.drawRoundedRectangle (image.reduced (1.0f), 8.0f, 2.0f);
    }
    else if (index == hovered)
    {
        g.setColour (palette.text.withAlpha (0.4f));
        g.drawRoundedRectangle (image.reduced (0.5f), 8.0f, 1.0f);
    }

    // The badge marks only the first candidate, and only when the finder flagged it as exact.
    if (index == 0 && tile.candidate.exact)
    {
        const juce::Rectangle<float> badge (image.getX() + 6.0f, image.getY() + 6.0f, 80.0f, 20.0f);
        g.setColour (palette.accent);
        g.fillRoundedRectangle (badge, 10.0f);
        g.setColour (palette.onAccent);
        g.setFont (theme.font (11.0f, FontWeight::Medium));
        g.drawText ("Best match", badge, juce::Justification::centred, false);
    }

    // Text starts 4 pixels under the image: 20 pixels for the album, then 18 for the artist and
    // service.
    const auto text = bounds.withTrimmedTop (tileWidth + 4);
    g.setColour (palette.text);
    g.setFont (theme.font (12.5f, FontWeight::Medium));
    g.drawText (tile.candidate.album, text.withHeight (20), juce::Justification::centredLeft, true);
    g.setColour (palette.textDim);
    g.setFont (theme.font (11.5f, FontWeight::Regular));
    g.drawText (tile.candidate.artist + separator + tile.candidate.service, text.withTrimmedTop (20).withHeight (18),
                juce::Justification::centredLeft, true);
}
} // namespace zelvo
