#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "support/Subprocess.h"
#include "ui/SongTable.h"

namespace zelvo
{
namespace
{
/** The table in a window that carries drags, as the main component does. */
struct DragHost : juce::Component, juce::DragAndDropContainer
{
};

class SongTableDrag : public test::PlayerWindowTest
{
protected:
    static bool xdotool (const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command { "/usr/bin/xdotool" };
        command.insert (command.end(), arguments.begin(), arguments.end());
        test::Subprocess process (command);
        return process.waitForExit (10000) == std::optional<int> (0);
    }

    static bool moveTo (juce::Point<int> p)
    {
        return xdotool ({ "mousemove", std::to_string (p.x), std::to_string (p.y) });
    }

    test::RecordingNavigator navigator;
};

TEST_F (SongTableDrag, DraggingAQueueRowWithTheMouseMovesItInTheQueue)
{
    test::XWindows::ignoreErrors();
    const auto a = addSong ("A", "X");
    const auto b = addSong ("B", "X");
    const auto c = addSong ("C", "X");
    start().playSongs ({ a, b, c }, 0, false);

    DragHost host;
    SongTable table (*player, navigator, SongTable::Mode::queue);
    int changes = 0;
    table.onChange = [&] { ++changes; };
    host.addAndMakeVisible (table);
    // The drop's fading image is a window of its own; it goes with the test,
    // not at the framework's shutdown after the display is closed.
    struct AnimationsEnd
    {
        ~AnimationsEnd() { juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false); }
    } animationsEnd;
    std::vector<Song> rows;
    for (const auto id : player->queue().items())
        rows.push_back (*player->library().songById (id));
    table.setSongs (rows);

    // Clear of the corners other tests use.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    host.setBounds (screen.getX() + 40, screen.getY() + 40, 800, 300);
    table.setBounds (host.getLocalBounds());
    host.addToDesktop (0);
    host.setVisible (true);
    ASSERT_TRUE (test::waitUntil ([&] { return host.getPeer() != nullptr; }));
    test::XWindows x;
    const auto window = (unsigned long) reinterpret_cast<juce::pointer_sized_uint> (host.getPeer()->getNativeHandle());
    ASSERT_TRUE (test::waitUntil ([&] { return x.isMapped (window) && x.bounds (window).getPosition() == host.getScreenPosition(); }));

    auto rowPoint = [&] (int row, int dy) { return table.getScreenPosition() + juce::Point<int> (400, row * 52 + 26 + dy); };

    // Press on the first row; it is selected at once.
    ASSERT_TRUE (moveTo (rowPoint (0, 0)));
    ASSERT_TRUE (xdotool ({ "mousedown", "1" }));
    ASSERT_TRUE (test::waitUntil ([&] { return table.listBox().isRowSelected (0); }));

    // Drag down in steps to the bottom half of the last row: the marker follows.
    for (int y = 4; y <= 2 * 52 + 10; y += 12)
    {
        ASSERT_TRUE (moveTo (rowPoint (0, y)));
        test::deliverPendingMessages();
    }
    ASSERT_TRUE (test::waitUntil ([&] { return table.dropRow() == 2; })) << table.dropRow();

    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (test::waitUntil ([&] { return changes == 1; }));
    // Dropped on the last row's top edge: A goes between B and C.
    EXPECT_EQ (player->queue().items(), (std::vector<juce::int64> { b, a, c }));
    EXPECT_EQ (table.dropRow(), -1);
    EXPECT_TRUE (table.listBox().isRowSelected (1));
}
} // namespace
} // namespace zelvo
