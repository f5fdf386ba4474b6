/*
 * Lays out the main window's content: the nav bar on top, the player bar at the bottom and one of
 * the pages in between. It creates every page up front, keeps them hidden, and navigate() swaps
 * which one is visible, recording each route in the history that back() walks. Keys go through
 * shortcutFor into perform(), which drives the player or navigates. Dropped folders become library
 * folders and dropped music files are opened. Actions that open windows or switch to the mini
 * player at start-up are posted to run once the window is on screen.
 */
#include "ui/MainComponent.h"

#include "metadata/Tags.h"
#include "metadata/OpenedMusic.h"
#include "playback/Player.h"
#include "ui/CoverPicker.h"
#include "ui/Pages.h"
#include "ui/TagEditor.h"
#include "ui/Theme.h"
#include "ui/TitlePage.h"

namespace zelvo
{
namespace
{
constexpr int navBarHeight = 56;
constexpr int playerBarHeight = 118;
// Amount added to or taken from the play position by the seek shortcuts.
constexpr double seekStep = 10.0;
// Volume change per shortcut press on the 0 to 1 scale: from 0.98, one press up gives 1.0 after
// clamping.
constexpr double volumeStep = 0.05;

bool textEditorHasFocus()
{
    // Tells shortcutFor whether a text field holds the focus when a key arrives.
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}
} // namespace

MainComponent::MainComponent (Player& p)
    : player (p),
      bar (*this, [&p] { return p.statusMessage(); }),
      controls (p, *this),
      backButton ([this] { back(); })
{
    addAndMakeVisible (bar);
    addAndMakeVisible (controls);

    for (int i = 0; i < pageCount; ++i)
    {
        // Each page is created once and kept; addChildComponent leaves it hidden until navigate()
        // shows it.
        pages[(size_t) i] = createPage ((PageId) i, player, *this);
        addChildComponent (*pages[(size_t) i]);
    }

    // Needed for keyPressed() to receive the window's shortcuts.
    setWantsKeyboardFocus (true);
    player.addListener (this);
    Theme::get().changes().addChangeListener (this);

    // With no music folders the first page is settings; applyStartPage() may then move elsewhere.
    navigate (player.library().folders().isEmpty() ? PageId::settings : PageId::home);
    applyStartPage (StartPage::fromEnvironment());
}

MainComponent::~MainComponent()
{
    // Pages that held the focus hand it here while they go.
    closing = true;
    // Released before the listeners are removed, while the component is still whole.
    backButton.release();
    Theme::get().changes().removeChangeListener (this);
    player.removeListener (this);
}

void MainComponent::navigate (const Route& route)
{
    // Every route, including ones reached through back(), goes through the history.
    visited.visit (route);

    auto& next = *pages[(size_t) route.page];
    // Navigating to the page already showing keeps it visible and only shows the new route.
    if (route.page != current)
        pages[(size_t) current]->setVisible (false);

    current = route.page;
    next.setVisible (true);
    // Lays the page out before show(), so it has its bounds when it fills itself.
    resized();
    next.show (route);

    bar.setSelected (navigationItemFor (route.page));
}

void MainComponent::back()
{
    // With nothing to go back to, this does nothing.
    if (const auto previous = visited.takeBack())
        navigate (*previous);
}

void MainComponent::editTags (juce::int64 songId)
{
    TagEditor::open (player, { songId });
}

void MainComponent::editTagsOfSongs (const std::vector<juce::int64>& songIds)
{
    TagEditor::open (player, songIds);
}

void MainComponent::toggleMiniPlayer()
{
    if (miniPlayerToggle != nullptr)
        miniPlayerToggle();
}

void MainComponent::findCover (juce::int64 songId)
{
    CoverPicker::open (player, songId, *this);
}

bool MainComponent::canShow (PageId page) const
{
    // A page still showing only its heading has nothing to offer yet.
    return dynamic_cast<const TitlePage*> (pages[(size_t) page].get()) == nullptr;
}

void MainComponent::applyStartPage (const StartPage& start)
{
    const auto& songs = player.library().allSongs();

    switch (start.kind)
    {
        case StartPage::Kind::page:
            navigate (start.page);
            break;

        case StartPage::Kind::songInfo:
            // With an empty library this start page does nothing; the tag editor and cover picker
            // below behave the same.
            if (! songs.empty())
                navigate ({ PageId::songInfo, {}, {}, songs.front().id });
            break;

        case StartPage::Kind::album:
            for (const auto& album : player.library().albums())
            {
                // Takes the first album with a cover and more than one song; with none, nothing
                // changes.
                if (album.coverSongId != 0 && album.songCount > 1)
                {
                    navigate ({ PageId::album, album.album, album.artist });
                    // Leaves only the loop; the break below leaves the switch.
                    break;
                }
            }
            break;

        case StartPage::Kind::miniPlayer:
            // After the window is on screen.
            juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this)] {
                if (safe != nullptr)
                    safe->toggleMiniPlayer();
            });
            break;

        case StartPage::Kind::tagEditor:
            if (! songs.empty())
                juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this), id = songs.front().id] {
                    if (safe != nullptr)
                        safe->editTags (id);
                });
            break;

        case StartPage::Kind::coverPicker:
            if (! songs.empty())
            {
                // The first song without a cover, else the first song.
                auto id = songs.front().id;
                for (const auto& song : songs)
                    if (! song.hasArtwork)
                    {
                        id = song.id;
                        break;
                    }
                juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<MainComponent> (this), id] {
                    if (safe != nullptr)
                        safe->findCover (id);
                });
            }
            break;

        case StartPage::Kind::none:
            break;
    }
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (Theme::get().palette().background);
}

void MainComponent::resized()
{
    auto area = getLocalBounds();
    // The player bar takes its 118 pixels from the bottom first, capped to the height there is;
    // the nav bar takes 56 from what remains and the page gets the rest.
    controls.setBounds (area.removeFromBottom (juce::jmin (playerBarHeight, area.getHeight())));
    bar.setBounds (area.removeFromTop (navBarHeight));
    pages[(size_t) current]->setBounds (area);
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    const auto action = shortcutFor (key, textEditorHasFocus());
    // Unhandled keys return false so they can go on to other components.
    if (action == ShortcutAction::none)
        return false;

    perform (action);
    return true;
}

void MainComponent::focusGained (FocusChangeType cause)
{
    // The window was activated (not clicked): the page's own control, such
    // as the search field, takes the keys.
    if (cause == focusChangedByMouseClick || closing)
        return;
    // Only a control on screen gets the focus; a hidden one would swallow keys.
    if (auto* target = pages[(size_t) current]->keyboardFocusTarget(); target != nullptr && target->isShowing())
        target->grabKeyboardFocus();
}

void MainComponent::perform (ShortcutAction action)
{
    switch (action)
    {
        case ShortcutAction::togglePlay: player.togglePlay(); break;
        case ShortcutAction::previous: player.previous(); break;
        case ShortcutAction::next: player.next(); break;
        case ShortcutAction::volumeUp: player.setVolume (juce::jmin (1.0, player.volume() + volumeStep)); break;
        case ShortcutAction::volumeDown: player.setVolume (juce::jmax (0.0, player.volume() - volumeStep)); break;
        case ShortcutAction::showEqualiser: navigate (PageId::equaliser); break;
        case ShortcutAction::showSearch: navigate (PageId::search); break;
        case ShortcutAction::showLyrics: navigate (PageId::lyrics); break;
        case ShortcutAction::showQueue: navigate (PageId::queue); break;
        case ShortcutAction::toggleMute: player.setMuted (! player.isMuted()); break;
        case ShortcutAction::toggleMiniPlayer: toggleMiniPlayer(); break;
        case ShortcutAction::toggleShuffle: player.setShuffle (! player.isShuffled()); break;
        case ShortcutAction::cycleRepeat: player.cycleRepeat(); break;
        case ShortcutAction::back: back(); break;
        case ShortcutAction::seekForward: player.seek (player.position() + seekStep); break;
        // Going back clamps at 0: from 4, one press seeks to 0.
        case ShortcutAction::seekBackward: player.seek (juce::jmax (0.0, player.position() - seekStep)); break;
        case ShortcutAction::none: break;
    }
}

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag is accepted if any one item is a folder or a supported audio file.
    for (const auto& path : files)
    {
        const juce::File file (path);
        if (file.isDirectory() || isSupportedAudioFile (file))
            return true;
    }
    return false;
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> items;
    bool folderAdded = false;
    bool musicFileDropped = false;

    for (const auto& path : files)
    {
        const juce::File file (path);
        // Every item, folders too, is collected in the order dropped for musicFilesFrom.
        items.add (file);
        if (file.isDirectory())
        {
            player.library().addFolder (file.getFullPathName());
            folderAdded = true;
        }
        else if (file.existsAsFile() && isSupportedAudioFile (file))
        {
            musicFileDropped = true;
        }
    }

    // One rescan after the loop, however many folders were dropped.
    if (folderAdded)
        player.rescanLibrary();

    // Folders dropped alone become music folders; dropped beside files, they
    // are also queued with them, in the order given.
    if (musicFileDropped)
        player.openFiles (musicFilesFrom (items));
    else if (folderAdded)
        navigate (PageId::settings);
}

void MainComponent::parentHierarchyChanged()
{
    // The window may have been put on screen, or made anew.
    if (getPeer() != nullptr)
        backButton.watch (*this);
    else
        backButton.release();
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The theme changed.
    sendLookAndFeelChange();
    repaint();
}

void MainComponent::statusChanged()
{
    // The status line is the navigation bar's.
    bar.repaint();
}
} // namespace zelvo
