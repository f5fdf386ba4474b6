/*
 * Hosts the settings content in a viewport below the page header that scrolls only vertically. The
 * content reports layout changes through onLayoutChanged, and sizeContent then gives it the
 * viewport's visible width and the height it needs at that width. Player notifications re-read the
 * content only while the page is showing.
 */
#include "ui/SettingsPage.h"

#include "playback/Player.h"
#include "ui/SettingsPageContent.h"
#include "ui/Theme.h"

namespace zelvo
{
SettingsPage::SettingsPage (Player& playerToUse, Navigator&)
    : player (playerToUse), content (std::make_unique<Content> (playerToUse))
{
    // The viewport does not own the content; the unique_ptr deletes it.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (10);
    addAndMakeVisible (viewport);

    content->onLayoutChanged = [this] { sizeContent(); };

    player.addListener (this);
}

SettingsPage::~SettingsPage()
{
    player.removeListener (this);
}

void SettingsPage::refresh()
{
    if (isShowing() || isVisible())
        content->refresh();
}

void SettingsPage::paint (juce::Graphics& g)
{
    paintHeader (g, "Settings", {});
}

void SettingsPage::resized()
{
    viewport.setBounds (layoutHeader (getLocalBounds(), {}));
    sizeContent();
}

void SettingsPage::visibilityChanged()
{
    if (isVisible())
        content->refresh();
}

void SettingsPage::sizeContent()
{
    const auto width = viewport.getMaximumVisibleWidth();
    // The content is never shorter than 100 pixels.
    content->setSize (juce::jmax (0, width), juce::jmax (100, content->contentHeightFor (width)));
}

void SettingsPage::libraryChanged()
{
    if (isShowing())
        content->refresh();
}

void SettingsPage::statusChanged()
{
    if (isShowing())
        content->refreshPlayerState();
}

void SettingsPage::optionsChanged()
{
    if (isShowing())
        content->refreshPlayerState();
}
} // namespace zelvo
