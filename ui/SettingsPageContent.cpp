/*
 * Builds the settings page's sections and stacks them in one column. refresh pulls the library
 * figures into the playback and about sections, refreshes every section, lays them out again and
 * calls onLayoutChanged so the page can resize the content. refreshPlayerState touches only the
 * playback section. The layingOut flag blocks re-entry: height changes that sections report while
 * a layout runs are ignored. A settings change causes a full refresh only for the listed keys and
 * only while the page is showing.
 */
#include "ui/SettingsPageContent.h"

#include "playback/Player.h"
#include "ui/LibraryFigures.h"

namespace zelvo
{
namespace
{
constexpr int bottomMargin = 26;
} // namespace

// The folder actions and the account flow are declared before the sections that take them, so they
// are constructed first.
SettingsPage::Content::Content (Player& playerToUse)
    : player (playerToUse),
      settings (playerToUse.settings()),
      folderActions (playerToUse),
      lastFmAccount (playerToUse),
      folderSection (playerToUse, folderActions),
      appearanceSection (playerToUse.settings()),
      audioSection (playerToUse),
      playbackSection (playerToUse),
      lastFmSection (playerToUse.settings(), lastFmAccount),
      windowSection (playerToUse.settings()),
      aboutSection (playerToUse)
{
    // Folder actions and account changes re-read the whole page.
    folderActions.onChanged = [this] { refresh(); };
    lastFmSection.onAccountChanged = [this] { refresh(); };

    for (auto* section : sectionComponents())
    {
        // A section that changes its own height makes the whole column re-stack.
        section->onHeightChanged = [this] { sectionHeightChanged(); };
        addAndMakeVisible (section);
    }

    settings.addListener (this);
    // Fills the sections before first display; onLayoutChanged is not yet set here, so the page is
    // not called back.
    refresh();
}

SettingsPage::Content::~Content()
{
    settings.removeListener (this);
}

std::vector<SettingsSection*> SettingsPage::Content::sectionComponents() noexcept
{
    // This order is the top-to-bottom order of the layout and of the sections list.
    return { &folderSection, &appearanceSection, &audioSection, &playbackSection, &lastFmSection, &windowSection, &aboutSection };
}

//==============================================================================
void SettingsPage::Content::refresh()
{
    const auto figures = LibraryFigures::of (player);
    playbackSection.setAnalysisLine (figures.analysisLine);
    aboutSection.setText (figures.aboutText);

    for (auto* section : sectionComponents())
        section->refresh();

    // Lays out at the current width; the callback then lets the page set a new height.
    resized();
    repaint();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

void SettingsPage::Content::refreshPlayerState()
{
    playbackSection.refreshPlayerState();
    repaint();
}

//==============================================================================
int SettingsPage::Content::contentHeightFor (int width)
{
    // Placing the sections can make them report height changes; the flag makes
    // sectionHeightChanged ignore those.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    // Laying out is cheap and only moves children; the next resized() lays
    // them out again for the width the content is given.
    return layout (width);
}

void SettingsPage::Content::resized()
{
    // A layout already under way is not started again.
    if (layingOut)
        return;
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    layout (getWidth());
}

int SettingsPage::Content::layout (int width)
{
    juce::FlexBox stack;
    stack.flexDirection = juce::FlexBox::Direction::column;
    stack.alignItems = juce::FlexBox::AlignItems::stretch;
    stack.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    int height = 0;
    for (auto* section : sectionComponents())
    {
        const int sectionHeight = section->heightFor (width);
        stack.items.add (juce::FlexItem (*section).withHeight ((float) sectionHeight).withFlex (0.0f, 0.0f));
        // Each section gets exactly its own height with no grow or shrink; for example, heights of
        // 200 and 150 give 376 with the bottom margin.
        height += sectionHeight;
    }
    height += bottomMargin;
    stack.performLayout (juce::Rectangle<int> (0, 0, juce::jmax (0, width), height));

    // Title rectangles are shifted into content coordinates: a section at y 400 with its title at
    // (40, 24) gives (40, 424).
    sections.clear();
    for (auto* section : sectionComponents())
        sections.push_back ({ section->titleBounds() + section->getPosition(), section->getTitle(), section->getDescription() });
    return height;
}

void SettingsPage::Content::sectionHeightChanged()
{
    if (layingOut)
        return;
    resized();
    if (onLayoutChanged != nullptr)
        onLayoutChanged();
}

//==============================================================================
void SettingsPage::Content::settingChanged (const juce::String& key)
{
    // Only the keys shown here: the player bar writes the volume at every
    // step of a drag, and that must not re-read the whole page.
    static const SettingKey* const shown[] = { &settingKeys::uiTheme, &settingKeys::playerKeylock, &settingKeys::analysisBackground,
                                               &settingKeys::lyricsOnline, &settingKeys::coversOnline, &settingKeys::lastfmApiKey,
                                               &settingKeys::lastfmUser, &settingKeys::lastfmSession, &settingKeys::lastfmScrobble,
                                               &settingKeys::lastfmNowPlaying, &settingKeys::windowHideOnClose,
                                               &settingKeys::miniAlwaysOnTop };
    // While hidden, every change is ignored; visibilityChanged on the page refreshes on showing.
    if (! isShowing())
        return;
    // The first matching key refreshes once and ends the loop.
    for (const auto* shownKey : shown)
        if (key == shownKey->name)
            return refresh();
}
} // namespace zelvo
