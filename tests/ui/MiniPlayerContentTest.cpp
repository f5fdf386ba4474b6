/*
 * Builds MiniPlayer::Content on its own, or inside a MiniPlayer, and checks four things. Its
 * buttons must drive the player and the back callback. The title and artist lines must draw the
 * right text, judged by rendered pixels. Its 380×170 layout must put each part at a fixed
 * rectangle. The keep-on-top button must write its setting, with the window following.
 */
#include "PlayerWindowFixture.h"
#include "Rendering.h"
#include "ui/Icons.h"
#include "ui/MiniPlayer.h"
#include "ui/MiniPlayerContent.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
class MiniPlayerContentTest : public test::PlayerWindowTest
{
protected:
    MiniPlayer::Content& contentOf (MiniPlayer& window)
    {
        // Recovers the window's content as MiniPlayer::Content through dynamic_cast and records a
        // failure when the cast finds another type.
        auto* content = dynamic_cast<MiniPlayer::Content*> (window.getContentComponent());
        EXPECT_NE (content, nullptr);
        return *content;
    }
};

TEST_F (MiniPlayerContentTest, ItsButtonsWorkThePlayer)
{
    const auto a = addSong ("Alpha", "First Artist");
    const auto b = addSong ("Beta", "");
    start().playSongs ({ a, b }, 0, false);
    int backs = 0;
    // The back callback only counts its calls, so the back button is checked without any window
    // swap.
    MiniPlayer::Content content (*player, [&] { ++backs; });
    content.setSize (380, 170);

    // Playback has begun, so the button offers Pause.
    EXPECT_EQ (content.playButton().getIcon(), Icons::pause);
    EXPECT_EQ (content.playButton().getTooltip(), "Pause");
    content.playButton().triggerClick();
    // triggerClick acts asynchronously, so queued messages are delivered before the player is
    // checked.
    test::deliverPendingMessages();
    EXPECT_FALSE (player->isPlaying());
    // The engine tells of a pause on its next tick, not within the click.
    EXPECT_TRUE (test::waitUntil ([&] { return content.playButton().getIcon() == Icons::playArrow; }));

    content.nextButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (player->currentSongId(), b);
    content.previousButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (player->currentSongId(), a);

    content.backButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (backs, 1);

    // None of the buttons takes keyboard focus, so clicking one does not take focus from where it
    // was.
    for (auto* button : { &content.previousButton(), &content.playButton(), &content.nextButton(),
                          &content.backButton(), &content.keepOnTopButton() })
        EXPECT_FALSE (button->getWantsKeyboardFocus()) << button->getName();
}

TEST_F (MiniPlayerContentTest, ItShowsTheSongTheArtistOrItsAbsence)
{
    const auto a = addSong ("Alpha", "First Artist");
    const auto b = addSong ("Beta", "");
    start();
    MiniPlayer::Content content (*player, [] {});
    content.setSize (380, 170);

    // Text lines as they are drawn: the ink in the title's and artist's areas.
    auto inkIn = [&] (juce::Rectangle<int> area) {
        // Counts the pixels in the area that differ from the background colour. Rendering again on
        // each call picks up the current state.
        const auto image = test::render (content);
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y) != palette().background ? 1 : 0;
        return count;
    };
    EXPECT_GT (inkIn (content.titleArea()), 50);  // "Nothing playing"
    EXPECT_EQ (inkIn (content.artistArea()), 0);  // nothing under it

    player->playSongs ({ a, b }, 1, false);
    test::deliverPendingMessages();
    EXPECT_GT (inkIn (content.artistArea()), 50); // "Unknown artist"

    // What the artist line says is what a lone drawing of the text gives.
    const auto drawn = [&] (const juce::String& text) {
        // A reference drawing of the text, using the same background, colour, 12.5 regular font
        // and left-centred placement. The final true lets the text end in an ellipsis when it is
        // too long.
        return test::render (content.artistArea().getWidth(), content.artistArea().getHeight(), [&] (juce::Graphics& g) {
            g.fillAll (palette().background);
            g.setColour (palette().textDim);
            g.setFont (theme().font (12.5f, FontWeight::Regular));
            g.drawText (text, content.artistArea().withZeroOrigin(), juce::Justification::centredLeft, true);
        });
    };
    const auto shown = test::render (content).getClippedImage (content.artistArea());
    const auto expected = drawn ("Unknown artist");
    int differing = 0;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            differing += test::near (shown.getPixelAt (x, y), expected.getPixelAt (x, y), 8) ? 0 : 1;
    // Allowing up to nine differing pixels tolerates small antialiasing differences.
    EXPECT_LT (differing, 10);
}

TEST_F (MiniPlayerContentTest, TheLayoutPlacesCoverTextTransportAndSeekBar)
{
    start();
    MiniPlayer::Content content (*player, [] {});
    content.setSize (380, 170);

    // A 12-pixel margin runs all round. The seek bar is 380 − 24 = 356 wide and ends at 158 = 170
    // − 12. The cover is a 110 square.
    EXPECT_EQ (content.seekBar().getBounds(), juce::Rectangle<int> (12, 128, 356, 30));
    EXPECT_EQ (content.coverArea(), juce::Rectangle<int> (12, 12, 110, 110));
    EXPECT_EQ (content.backButton().getBounds(), juce::Rectangle<int> (344, 12, 24, 22));
    EXPECT_EQ (content.keepOnTopButton().getBounds(), juce::Rectangle<int> (320, 12, 24, 22));
    // The text column starts at 134 = 12 + 110 + 12 and is 368 − 134 = 234 wide. The back button
    // sits at its right edge (344 = 368 − 24), with keep-on-top just left of it.
    EXPECT_EQ (content.titleArea(), juce::Rectangle<int> (134, 34, 234, 24));
    EXPECT_EQ (content.artistArea(), juce::Rectangle<int> (134, 58, 234, 20));

    // The transport group, 132 wide, centred in the column's bottom 44 rows.
    const int groupX = 134 + (234 - 132) / 2;
    // groupX is 134 + 51 = 185. Play is 44 square at y 78, so its bottom lines up with the cover's
    // at 122. Previous and next are 34 square, set 5 lower to centre them beside it.
    EXPECT_EQ (content.playButton().getBounds(), juce::Rectangle<int> (groupX + 44, 78, 44, 44));
    EXPECT_EQ (content.previousButton().getBounds(), juce::Rectangle<int> (groupX + 1, 83, 34, 34));
    EXPECT_EQ (content.nextButton().getBounds(), juce::Rectangle<int> (groupX + 97, 83, 34, 34));

    // At the smallest window nothing turns negative.
    content.setSize (10, 10);
    EXPECT_GE (content.coverArea().getWidth(), 0);
    EXPECT_GE (content.seekBar().getHeight(), 0);
}

TEST_F (MiniPlayerContentTest, KeepOnTopFlipsTheSettingAndTheWindowFollowsAtOnce)
{
    start();
    MiniPlayer window (*player, [] {});
    window.setVisible (true);
    auto& content = contentOf (window);
    // At the start the window is not on top and the button is not shown as active.
    EXPECT_FALSE (window.isAlwaysOnTop());
    EXPECT_FALSE (content.keepOnTopButton().isActive());

    content.keepOnTopButton().triggerClick();
    // The click acts asynchronously. Once it is delivered, the setting, the window and the button
    // all agree.
    test::deliverPendingMessages();
    EXPECT_EQ (settings().get ("mini.alwaysOnTop"), "1");
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_TRUE (content.keepOnTopButton().isActive());

    content.keepOnTopButton().triggerClick();
    test::deliverPendingMessages();
    EXPECT_EQ (settings().get ("mini.alwaysOnTop"), "0");
    EXPECT_FALSE (window.isAlwaysOnTop());
    EXPECT_FALSE (content.keepOnTopButton().isActive());
}
} // namespace
} // namespace zelvo
