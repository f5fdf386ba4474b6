#include "DesktopSession.h"
#include "Rendering.h"
#include "ThemedTest.h"
#include "support/PrivateSessionBus.h"
#include "support/WavWriter.h"
#include "ui/PlayerBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;

constexpr double songRate = 44100.0;
// Long enough that a loaded machine, slow to draw and to take screenshots,
// is still in the first part when the test seeks.
constexpr double songSeconds = 300.0;
constexpr double lowUntil = 224.0; // 440 Hz until here, 1000 Hz after

/** The real program playing a song named on its command line, watched
    through the player bar on screen and the audio device's capture. */
class PlayerBarDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
    }

    juce::File writeSong()
    {
        juce::AudioBuffer<float> audio (1, (int) (songSeconds * songRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double f = i < lowUntil * songRate ? 440.0 : 1000.0;
            audio.setSample (0, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * f * i / songRate));
        }
        const auto file = session.musicFolder().getChildFile ("tones.wav");
        EXPECT_TRUE (test::writeWavFile (file, audio, songRate));

        // The folder's cover: plain red, easy to find on screen.
        juce::Image cover (juce::Image::RGB, 300, 300, true);
        juce::Graphics (cover).fillAll (juce::Colour (0xffd02020));
        juce::FileOutputStream out (session.musicFolder().getChildFile ("cover.jpg"));
        juce::JPEGImageFormat jpeg;
        EXPECT_TRUE (out.openedOk() && jpeg.writeImageToStream (cover, out));
        return file;
    }

    /** The last `seconds` of captured audio, less the newest 50 ms (the
        device may still be writing them). */
    juce::AudioBuffer<float> lastPlayed (double seconds)
    {
        const auto all = session.audio().captured();
        const int n = (int) (seconds * songRate), skip = (int) (0.05 * songRate);
        juce::AudioBuffer<float> part (1, n);
        part.clear();
        const int from = all.getNumSamples() - skip - n;
        if (from >= 0)
            part.copyFrom (0, 0, all, 0, from, n);
        return part;
    }

    /** Which of the frequencies dominates the audio. */
    static double dominant (const juce::AudioBuffer<float>& audio, std::initializer_list<double> frequencies)
    {
        double best = 0.0, bestLevel = -1.0;
        for (const auto f : frequencies)
        {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                re += audio.getSample (0, i) * std::cos (juce::MathConstants<double>::twoPi * f * i / songRate);
                im += audio.getSample (0, i) * std::sin (juce::MathConstants<double>::twoPi * f * i / songRate);
            }
            if (re * re + im * im > bestLevel)
            {
                bestLevel = re * re + im * im;
                best = f;
            }
        }
        return best;
    }

    static float level (const juce::AudioBuffer<float>& audio) { return audio.getRMSLevel (0, 0, audio.getNumSamples()); }

    /** Waits until the device has played a little more than now. */
    bool played (double seconds) { return session.audio().waitUntilPlayed (seconds, songRate, "default", 30000); }

    bool click (juce::Point<int> at)
    {
        return session.xdotool ({ "mousemove", std::to_string (at.x), std::to_string (at.y), "click", "1" });
    }

    /** How many pixels of the screen's area match the text drawn there as the bar draws it. */
    static int matching (const juce::Image& screen, juce::Rectangle<int> area, const juce::String& text, juce::Font font,
                         juce::Justification justification, juce::Colour colour, int& inked)
    {
        const auto& palette = Theme::get().palette();
        const auto expected = test::render (area.getWidth(), area.getHeight(), [&] (juce::Graphics& g) {
            g.fillAll (palette.background);
            g.setColour (colour);
            g.setFont (font);
            g.drawText (text, 0, 0, area.getWidth(), area.getHeight(), justification, true);
        });
        int same = 0;
        inked = 0;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto want = expected.getPixelAt (x, y);
                inked += want != palette.background ? 1 : 0;
                same += test::near (screen.getPixelAt (area.getX() + x, area.getY() + y), want, 24) ? 1 : 0;
            }
        return same;
    }

    test::DesktopSession session;
};

TEST_F (PlayerBarDesktop, ShowsTheSongSeeksChangesSpeedAndLevel)
{
    const auto song = writeSong();
    session.addSong (test::SongRow (song.getFullPathName()).withTitle ("Tones in Two Parts").withArtist ("Test Oscillator")
                         .withDuration (songSeconds));
    session.setSetting ("player.keylock", "0"); // so that the speed is heard in the pitch

    auto program = session.start ({}, { song.getFullPathName().toStdString() });
    const auto window = session.waitForWindow();
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (played (2.0));

    const auto& palette = Theme::get().palette();
    const auto bounds = session.x().bounds (window);
    const auto barOrigin = bounds.getPosition() + juce::Point<int> (0, bounds.getHeight() - 118);
    const auto layout = PlayerBar::layoutFor (bounds.getWidth(), 118);
    auto onScreen = [&] (juce::Rectangle<int> r) { return r + barOrigin; };

    // Title, artist and cover; the waveform's columns left of the playhead
    // in the progress colour, with the gaps between columns showing through.
    const auto seekBar = onScreen (layout.seekBar);
    const int middle = seekBar.getCentreY();
    std::string found;
    auto showsTheSong = [&] (const juce::Image& screen) {
        found.clear();
        if (! screen.isValid())
            return false;
        int inked = 0;
        const auto title = onScreen (layout.title);
        if (matching (screen, title, "Tones in Two Parts", Theme::get().font (17.0f, FontWeight::Medium),
                      juce::Justification::bottomLeft, palette.text, inked) < title.getWidth() * title.getHeight() - 30 || inked < 50)
            found += "title; ";
        const auto artist = onScreen (layout.artist);
        if (matching (screen, artist, "Test Oscillator", Theme::get().font (13.0f, FontWeight::Regular),
                      juce::Justification::topLeft, palette.textDim, inked) < artist.getWidth() * artist.getHeight() - 30 || inked < 50)
            found += "artist; ";
        if (! test::near (screen.getPixelAt (onScreen (layout.cover).getCentreX(), onScreen (layout.cover).getCentreY()), juce::Colour (0xffd02020), 24))
            found += "cover " + test::hex (screen.getPixelAt (onScreen (layout.cover).getCentreX(), onScreen (layout.cover).getCentreY())) + "; ";
        if (! test::near (screen.getPixelAt (seekBar.getX(), middle), palette.progress, 8)
            || ! test::near (screen.getPixelAt (seekBar.getX() + 3, middle), palette.progress, 8))
            found += "played columns " + test::hex (screen.getPixelAt (seekBar.getX(), middle)) + "; ";
        if (! test::near (screen.getPixelAt (seekBar.getX() + 2, middle), palette.background, 8))
            found += "no gap between columns; ";
        if (test::near (screen.getPixelAt (seekBar.getX() + seekBar.getWidth() * 9 / 10, middle), palette.progress, 40))
            found += "unplayed column in the progress colour; ";
        return found.empty();
    };
    EXPECT_TRUE (session.waitFor ([&] { return showsTheSong (session.screenshot()); }, 60000)) << found;
    session.screenshot ("dark-player-bar-playing");

    // A click at three quarters of the seek bar: the playhead goes there (seen
    // below the time label that follows the mouse) and the song's second
    // part is heard at once.
    ASSERT_TRUE (click ({ seekBar.getX() + seekBar.getWidth() * 3 / 4, middle }));
    ASSERT_TRUE (played (1.0));
    EXPECT_EQ (dominant (lastPlayed (0.2), { 440.0, 1000.0 }), 1000.0);
    const int playhead = seekBar.getX() + seekBar.getWidth() * 3 / 4;
    EXPECT_TRUE (session.waitFor ([&] {
        const auto screen = session.screenshot();
        for (int x = playhead - 2; x < playhead + 8; ++x)
            if (screen.isValid() && test::near (screen.getPixelAt (x, seekBar.getBottom() - 2), palette.text, 60))
                return true;
        return false;
    })) << "no playhead near three quarters";
    const auto normalLevel = level (lastPlayed (0.2));
    EXPECT_GT (normalLevel, 0.1f);

    // The pitch panel: a call-out window above its button.
    const auto before = session.x().mappedWindows();
    ASSERT_TRUE (click (onScreen (layout.pitch).getCentre()));
    Window panel = 0;
    ASSERT_TRUE (session.waitFor ([&] {
        for (const auto w : session.x().mappedWindows())
            if (std::find (before.begin(), before.end(), w) == before.end() && session.x().bounds (w).getWidth() >= 96)
                panel = w;
        return panel != 0;
    }));
    const auto callOut = session.x().bounds (panel);
    session.screenshot ("dark-pitch-panel");

    // The slider takes the panel's middle; a click in its upper half speeds up.
    const auto panelArea = callOut.reduced ((callOut.getWidth() - 96) / 2, (callOut.getHeight() - 250) / 2);
    ASSERT_TRUE (click ({ panelArea.getCentreX(), panelArea.getY() + 30 + 40 }));
    double rate = 1.0;
    EXPECT_TRUE (session.waitFor ([&] {
        rate = session.setting ("player.rate").getDoubleValue();
        return rate > 1.1;
    })) << rate;
    ASSERT_TRUE (played (1.0));
    EXPECT_EQ (dominant (lastPlayed (0.2), { 1000.0, 1000.0 * rate }), 1000.0 * rate) << rate;

    // Away from the panel it closes; mute silences, the volume slider lowers the level.
    ASSERT_TRUE (session.xdotool ({ "key", "Escape" }));
    EXPECT_TRUE (session.waitFor ([&] { return ! session.x().isMapped (panel); }));
    ASSERT_TRUE (click (onScreen (layout.mute).getCentre()));
    EXPECT_TRUE (session.waitFor ([&] { return played (0.3) && level (lastPlayed (0.2)) < 0.001f; }));
    ASSERT_TRUE (click (onScreen (layout.mute).getCentre()));
    EXPECT_TRUE (session.waitFor ([&] { return played (0.3) && level (lastPlayed (0.2)) > normalLevel * 0.9f; }));

    const auto volume = onScreen (layout.volume);
    ASSERT_TRUE (click ({ volume.getX() + volume.getWidth() / 4, volume.getCentreY() }));
    float lowered = 0.0f;
    EXPECT_TRUE (session.waitFor ([&] {
        lowered = played (0.3) ? level (lastPlayed (0.2)) : 0.0f;
        return lowered > 0.01f && lowered < normalLevel * 0.6f;
    })) << lowered << " after " << normalLevel;
    session.screenshot ("dark-player-bar-quiet");

    EXPECT_TRUE (session.quit (*program));
}
TEST_F (PlayerBarDesktop, TheDesktopSeesWhatPlays)
{
    test::PrivateSessionBus bus;
    ASSERT_FALSE (bus.address().empty());
    const auto song = writeSong();
    session.addSong (test::SongRow (song.getFullPathName()).withTitle ("Tones in Two Parts").withArtist ("Test Oscillator"));

    auto program = session.start ({ { "DBUS_SESSION_BUS_ADDRESS", bus.address() } }, { song.getFullPathName().toStdString() });
    ASSERT_NE (session.waitForWindow(), 0u);

    const auto output = session.musicFolder().getChildFile ("playerctl.txt");
    auto playerctl = [&] (const std::vector<std::string>& arguments) {
        std::vector<std::string> command { "/usr/bin/playerctl", "-p", "zelvo" };
        command.insert (command.end(), arguments.begin(), arguments.end());
        test::Subprocess process (command, { { "DBUS_SESSION_BUS_ADDRESS", bus.address() } }, output.getFullPathName().toStdString());
        process.waitForExit (20000);
        return output.loadFileAsString().trim();
    };
    EXPECT_TRUE (session.waitFor ([&] { return playerctl ({ "metadata", "xesam:title" }) == "Tones in Two Parts"; }));
    EXPECT_EQ (playerctl ({ "status" }), "Playing");
    playerctl ({ "pause" });
    EXPECT_TRUE (session.waitFor ([&] { return playerctl ({ "status" }) == "Paused"; }));

    // Quit from the desktop ends the program in order.
    test::Subprocess quit ({ "/usr/bin/dbus-send", "--session", "--type=method_call", "--dest=org.mpris.MediaPlayer2.zelvo", "/org/mpris/MediaPlayer2",
                            "org.mpris.MediaPlayer2.Quit" }, { { "DBUS_SESSION_BUS_ADDRESS", bus.address() } });
    EXPECT_EQ (program->waitForExit (30000), std::optional<int> (0));
}
} // namespace
} // namespace zelvo
