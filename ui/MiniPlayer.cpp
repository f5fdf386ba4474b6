/*
 * Builds the mini player window from the player's settings and keeps "mini.bounds" in step with
 * it. The constructor reads the stored bounds through boundsFromSetting, and the destructor writes
 * them back through boundsToSetting. The window's close button and the content's "Back to the full
 * window" button both go through closeButtonPressed to onClose. boundsToSetting writes four
 * numbers separated by spaces, which the parser reads back, along with commas, semicolons and
 * other whitespace.
 */
#include "ui/MiniPlayer.h"

#include "playback/Player.h"
#include "ui/MiniPlayerContent.h"
#include "ui/Theme.h"

namespace zelvo
{
MiniPlayer::MiniPlayer (Player& p, std::function<void()> closeCallback)
    : juce::DocumentWindow ("ZELVO", Theme::get().palette().background,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      player (p),
      onClose (std::move (closeCallback))
{
    setUsingNativeTitleBar (true);
    // The content owns no reference to the window's callback; its back button calls
    // closeButtonPressed, so both ways out reach onClose.
    setContentOwned (new Content (player, [this] { closeButtonPressed(); }), false);
    setResizable (true, false);
    setResizeLimits (300, 150, 700, 260);

    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Without a primary display a 1280 x 800 area is assumed, so an unusable setting gives a
    // window centred on (640, 400).
    setBounds (boundsFromSetting (player.settings().get (settingKeys::miniBounds),
                                  screen != nullptr ? screen->userArea : juce::Rectangle<int> (0, 0, 1280, 800)));
    applyAlwaysOnTopSetting();
}

MiniPlayer::~MiniPlayer()
{
    player.settings().set (settingKeys::miniBounds, boundsToSetting (getBounds()));
    clearContentComponent();
}

void MiniPlayer::applyAlwaysOnTopSetting()
{
    setAlwaysOnTop (player.settings().getBool (settingKeys::miniAlwaysOnTop));
}

void MiniPlayer::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}

juce::Rectangle<int> MiniPlayer::boundsFromSetting (const juce::String& text, juce::Rectangle<int> screenArea)
{
    // Separators may repeat ("10, 20, 380, 170"), so empty tokens are dropped.
    auto tokens = juce::StringArray::fromTokens (text, ",; \t\r\n", "");
    tokens.removeEmptyStrings();
    if (tokens.size() == 4)
    {
        // getIntValue yields 0 for a token that is not a number, so "a b c d" has no size and
        // falls through to the default.
        const juce::Rectangle<int> stored (tokens[0].getIntValue(), tokens[1].getIntValue(),
                                           tokens[2].getIntValue(), tokens[3].getIntValue());
        if (stored.getWidth() > 0 && stored.getHeight() > 0)
            return stored;
    }

    // For a user area of (0, 0, 1920, 1040) the centre is (960, 520), giving x 770, y 435, 380 x
    // 170.
    return juce::Rectangle<int> (380, 170).withCentre (screenArea.getCentre());
}

juce::String MiniPlayer::boundsToSetting (juce::Rectangle<int> bounds)
{
    return juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
           + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight());
}
} // namespace zelvo
