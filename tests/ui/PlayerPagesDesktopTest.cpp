#include "DesktopSession.h"
#include "Rendering.h"
#include "ThemedTest.h"
#include "playback/Equaliser.h"
#include "online/StandInCoverServices.h"
#include "support/WavWriter.h"
#include "ui/Icons.h"
#include "ui/LyricsPage.h"
#include "ui/PillButton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvo
{
namespace
{
using Window = test::XWindows::Window;
// Songs are written at this rate and the device is set to it, so captured frames and song samples
// count alike.
constexpr double rate = 44100.0; // the songs' rate and the device's
// Height of the navigation bar above each page, used to work out click points and regions from the
// window's top.
constexpr int navBarHeight = 56;

std::string imageBytes (juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, 64, 64, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat().writeImageToStream (image, out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

/** The real program playing real files on the paced ALSA device, driven
    through its equaliser, queue and mini player. */
class PlayerPagesDesktop : public test::ThemedTest
{
protected:
    void SetUp() override
    {
        ThemedTest::SetUp();
        ASSERT_TRUE (session.hasScreen()) << "Xvfb did not start";
        session.musicFolder().createDirectory();
        // The capture device is configured for the same rate as the songs.
        session.setSetting ("audio.device", test::AlsaCapture::defaultDeviceState (rate));
        // Turns analysis in the background off by setting it to "0".
        session.setSetting ("analysis.background", "0");
    }

    /** A song of equal sines at the frequencies. */
    juce::File writeSong (const juce::String& name, std::initializer_list<double> frequencies, double seconds)
    {
        // One sample per frame at 44.1 kHz: a 40 s song holds 1,764,000 samples per channel.
        juce::AudioBuffer<float> audio (2, (int) (seconds * rate));
        audio.clear();
        for (const auto f : frequencies)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // Each tone adds 0.12 of amplitude to both channels, so three tones peak at no
                // more than 0.36.
                const auto v = 0.12f * (float) std::sin (juce::MathConstants<double>::twoPi * f * i / rate);
                audio.addSample (0, i, v);
                audio.addSample (1, i, v);
            }
        const auto file = session.musicFolder().getChildFile (name + ".wav");
        EXPECT_TRUE (test::writeWavFile (file, audio, rate));
        return file;
    }

    /** Amplitude of the sine at `frequency` in [from, from + count) of the
        left channel: the least-squares fit of a sine and a cosine. */
    static double amplitude (const juce::AudioBuffer<float>& audio, int from, int count, double frequency)
    {
        // Sums for the normal equations of x ≈ a·sin + b·cos over the window.
        double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
        for (int i = 0; i < count; ++i)
        {
            // The phase starts at the window's first frame, not at the song's start; the cosine
            // term absorbs any phase offset.
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / rate;
            const auto s = std::sin (phase), c = std::cos (phase), x = (double) audio.getSample (0, from + i);
            ss += s * s; cc += c * c; sc += s * c; xs += x * s; xc += x * c;
        }
        const auto det = ss * cc - sc * sc;
        // Cramer's rule on the 2×2 system; sqrt(a² + b²) is the tone's amplitude whatever its
        // phase.
        const auto a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
        return std::sqrt (a * a + b * b);
    }

    /** Waits for the window of that width among ZELVO's windows, in its
        first place: centred on the screen. A window is mapped before it is
        placed, and clicks aimed at it must wait for its place. */
    Window waitForPlacedWindow (int width, int height)
    {
        // Stays 0 if no window reaches the place within 30 s; otherwise it holds the last matching
        // window in the list.
        Window found = 0;
        // The expected bounds: a width×height rectangle centred on the screen.
        const auto place = juce::Rectangle<int> (width, height).withCentre ({ test::DesktopSession::screenWidth / 2,
                                                                              test::DesktopSession::screenHeight / 2 });
        session.waitFor ([&] {
            for (const auto window : session.zelvoWindows())
                if (session.x().bounds (window) == place)
                    found = window;
            return found != 0;
        }, 30000);
        return found;
    }

    // The main window is 1360×860; the other windows found this way are 170 high.
    Window waitForMainWindow() { return waitForPlacedWindow (1360, 860); }
    Window waitForWindowOfWidth (int width) { return waitForPlacedWindow (width, 170); }

    bool click (juce::Point<int> at)
    {
        // Moves the pointer and clicks the left button in one xdotool call; returns whether that
        // call succeeded.
        return session.xdotool ({ "mousemove", std::to_string (at.x), std::to_string (at.y), "click", "1" });
    }

    test::DesktopSession session;
};

TEST_F (PlayerPagesDesktop, TheBassBoosterPresetChangesWhatIsHeardAsItsResponseSays)
{
    // Two bass tones the preset should boost and a 1 kHz tone as a reference.
    const double tones[] = { 32.0, 64.0, 1000.0 };
    const auto song = writeSong ("tones", { tones[0], tones[1], tones[2] }, 40.0);
    auto program = session.start ({ { "ZELVO_START_PAGE", "equaliser" } }, { song.getFullPathName().toStdString() });
    const auto window = waitForMainWindow();
    ASSERT_NE (window, 0u);
    // 1.5 s of flat playback before the preset is changed gives the "before" window room.
    ASSERT_TRUE (session.audio().waitUntilPlayed (1.5, rate, "default", 30000));
    session.screenshot ("dark-equaliser-flat");

    // The preset box sits left of "Reset" at the header's right end; its
    // list opens on the current "Flat", two steps above "Bass booster".
    const auto bounds = session.x().bounds (window);
    // Built only to measure the header's Reset button, whose ideal width sets where the preset box
    // ends.
    const PillButton reset ("Reset", Icons::restartAlt);
    // The box ends 32 px plus the Reset width plus 8 px from the window's right; the click lands
    // 95 px left of that end, 46 px below the navigation bar.
    const auto boxRight = bounds.getWidth() - 32 - reset.idealWidth() - 8;
    const juce::Point<int> box (bounds.getX() + boxRight - 95, bounds.getY() + navBarHeight + 46);
    // Frames captured at the moment of the click: everything before is flat.
    const auto flatUntil = (int) session.audio().framesCaptured();
    ASSERT_TRUE (click (box));
    ASSERT_TRUE (session.waitFor ([&] { return session.x().mappedWindows().size() > 1; }, 10000)) << "no list";
    // Two steps down from Flat reaches Bass booster, and Return picks it.
    ASSERT_TRUE (session.xdotool ({ "key", "Down", "Down", "Return" }));
    ASSERT_TRUE (session.audio().waitUntilPlayed (3.0, rate, "default", 30000));
    const auto boostedUntil = (int) session.audio().framesCaptured();
    session.screenshot ("dark-equaliser-bass-booster");
    ASSERT_TRUE (session.quit (*program));
    EXPECT_EQ (session.setting ("eq.preset"), "Bass booster");

    const auto played = session.audio().captured();
    // Each measuring window is 0.5 s, 22,050 frames.
    const int window1 = (int) (0.5 * rate);
    ASSERT_GT (flatUntil - (int) (0.1 * rate) - window1, 0);
    ASSERT_LE (boostedUntil, played.getNumSamples());
    // The flat window ends 0.1 s before the click; the boosted window ends 0.5 s before the last
    // capture, after 3 s of boosted playback.
    const int before = flatUntil - (int) (0.1 * rate) - window1;
    const int after = boostedUntil - (int) (0.5 * rate) - window1;
    const auto gains = Equaliser::findPreset ("Bass booster")->gains;
    for (const auto f : tones)
    {
        SCOPED_TRACE (f);
        const auto flat = amplitude (played, before, window1, f);
        const auto boosted = amplitude (played, after, window1, f);
        ASSERT_GT (flat, 0.01);
        // The measured change in dB must be within 1 dB of the preset's computed response; a
        // doubled amplitude, for example, is about 6.02 dB.
        EXPECT_NEAR (20.0 * std::log10 (boosted / flat), Equaliser::responseDb (gains, f, rate), 1.0);
    }
}

TEST_F (PlayerPagesDesktop, TheMiniPlayerShowsTheSongAndItsButtonsWork)
{
    // A queue of two songs from the last session, the first loaded and paused.
    const auto first = writeSong ("first", { 440.0 }, 30.0);
    const auto second = writeSong ("second", { 1000.0 }, 30.0);
    const auto a = session.addSong (test::SongRow (first.getFullPathName()).withTitle ("First Song").withArtist ("Mini Artist").withDuration (30.0));
    const auto b = session.addSong (test::SongRow (second.getFullPathName()).withTitle ("Second Song").withArtist ("Mini Artist").withDuration (30.0));
    // The queue is stored as comma-separated song ids, with index 0 as the loaded song.
    session.setSetting ("player.queue", juce::String (a) + "," + juce::String (b));
    session.setSetting ("player.queueIndex", "0");

    auto program = session.start ({ { "ZELVO_START_PAGE", "mini" } });
    const auto mini = waitForWindowOfWidth (380);
    ASSERT_NE (mini, 0u);

    // The title line shows the current song, drawn as the content draws it.
    const auto bounds = session.x().bounds (mini);
    // The title line's rectangle within the mini window.
    const juce::Rectangle<int> titleLine (134, 34, 234, 24);
    // Draws the expected title with the test's own theme, palette and font, so the screen can be
    // compared with it pixel by pixel.
    const auto expected = test::render (titleLine.getWidth(), titleLine.getHeight(), [&] (juce::Graphics& g) {
        g.fillAll (palette().background);
        g.setColour (palette().text);
        g.setFont (theme().font (15.0f, FontWeight::Medium));
        g.drawText ("First Song", titleLine.withZeroOrigin(), juce::Justification::centredLeft, true);
    });
    // Counts pixels off the reference by more than 12, or returns -1 when the screenshot failed.
    auto differing = [&] (const juce::Image& screen) {
        if (! screen.isValid())
            return -1;
        int count = 0;
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                count += test::near (screen.getPixelAt (bounds.getX() + titleLine.getX() + x, bounds.getY() + titleLine.getY() + y),
                                     expected.getPixelAt (x, y), 12) ? 0 : 1;
        return count;
    };
    // Up to 19 differing pixels are tolerated; on failure the count is reported and a named
    // screenshot kept.
    EXPECT_TRUE (session.waitFor ([&] { const auto d = differing (session.screenshot()); return d >= 0 && d < 20; }, 30000))
        << differing (session.screenshot ("dark-mini-player-song"));
    session.screenshot ("dark-mini-player-song");

    // The transport group is centred in the text column's bottom 44 rows.
    const int groupX = 134 + (234 - 132) / 2;
    // Play is 44 px wide at offset 44 and next is 34 px at offset 97; both centres come out at y =
    // 100 in the mini window.
    const auto playButton = bounds.getPosition() + juce::Point<int> (groupX + 44 + 22, 78 + 22);
    const auto nextButton = bounds.getPosition() + juce::Point<int> (groupX + 97 + 17, 83 + 17);

    // The play button's face: the glyph tells playing from paused. The mouse
    // rests on the button first, so that only the glyph can change it.
    const juce::Rectangle<int> playFace (playButton.x - 22, playButton.y - 22, 44, 44);
    auto face = [&] { return session.screenshot().getClippedImage (playFace).createCopy(); };
    // A face counts as changed when more than 40 pixels differ by more than 24.
    auto changedFrom = [] (const juce::Image& before, const juce::Image& now) {
        int count = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                count += test::near (before.getPixelAt (x, y), now.getPixelAt (x, y), 24) ? 0 : 1;
        return count > 40;
    };
    /** Clicks the play button and waits until its glyph changed: on a loaded
        machine the program may take a while to get to the click. */
    auto clickPlay = [&] {
        ASSERT_TRUE (session.xdotool ({ "mousemove", std::to_string (playButton.x), std::to_string (playButton.y) }));
        juce::Image before = face();
        // Polls until two faces in a row match, so the hover look has settled before the click and
        // before becomes the face to compare with.
        ASSERT_TRUE (session.waitFor ([&] { auto now = face(); const bool same = ! changedFrom (before, now); before = now; return same; }, 10000));
        ASSERT_TRUE (session.xdotool ({ "click", "1" }));
        EXPECT_TRUE (session.waitFor ([&] { return changedFrom (before, face()); }, 30000)) << "the play button did not change";
    };

    ASSERT_TRUE (session.audio().waitUntilPlayed (1.0, rate, "default", 30000));
    // The 1 s of audio before play is expected silent, since the song is loaded but paused.
    const auto silentUntil = (int) session.audio().framesCaptured();
    clickPlay();
    ASSERT_TRUE (session.audio().waitUntilPlayed (1.0, rate, "default", 30000));
    const auto firstUntil = (int) session.audio().framesCaptured();

    ASSERT_TRUE (click (nextButton));
    EXPECT_TRUE (session.waitFor ([&] { return differing (session.screenshot()) > 100; }, 30000)) << "the title did not change";
    ASSERT_TRUE (session.audio().waitUntilPlayed (1.0, rate, "default", 30000));
    const auto secondUntil = (int) session.audio().framesCaptured();
    session.screenshot ("dark-mini-player-second-song");

    clickPlay();
    ASSERT_TRUE (session.audio().waitUntilPlayed (1.0, rate, "default", 30000));
    const auto pausedUntil = (int) session.audio().framesCaptured();
    ASSERT_TRUE (session.quit (*program));

    const auto played = session.audio().captured();
    ASSERT_LE (pausedUntil, played.getNumSamples());
    // level fits a 0.4 s window that ends 0.2 s before the given frame count, clear of the click's
    // own moment.
    const int span = (int) (0.4 * rate), margin = (int) (0.2 * rate);
    auto level = [&] (int until, double frequency) { return amplitude (played, until - margin - span, span, frequency); };
    // Keeps the first window from starting before frame 0.
    ASSERT_GT (silentUntil, margin + span);
    EXPECT_LT (level (silentUntil, 440.0), 0.001);  // loaded, paused
    EXPECT_GT (level (firstUntil, 440.0), 0.05);    // play
    EXPECT_GT (level (secondUntil, 1000.0), 0.05);  // next
    // After next, the first song's 440 Hz tone must be gone, not just joined by 1 kHz.
    EXPECT_LT (level (secondUntil, 440.0), 0.01);
    EXPECT_LT (level (pausedUntil, 1000.0), 0.001); // play again pauses
}

TEST_F (PlayerPagesDesktop, TheLyricsPageHighlightsTheLineBeingSung)
{
    // Six lines, one every 2.5 s; while line k is sung the song plays tone k,
    // so the captured audio tells which line was due when a screenshot was taken.
    const juce::StringArray lines { "One", "Two for the road", "Three", "Four little birds on a wire at dawn",
                                    "Five and six", "Seven seas and eight winds and the tide coming in" };
    constexpr double lineSeconds = 2.5;
    const double tones[] = { 300.0, 450.0, 600.0, 750.0, 900.0, 1050.0 };
    juce::AudioBuffer<float> audio (2, (int) (lines.size() * lineSeconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto line = juce::jmin (lines.size() - 1, (int) (i / (lineSeconds * rate)));
        const auto v = 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * tones[line] * i / rate);
        audio.setSample (0, i, v);
        audio.setSample (1, i, v);
    }
    const auto song = session.musicFolder().getChildFile ("sung.wav");
    ASSERT_TRUE (test::writeWavFile (song, audio, rate));
    juce::String lrc;
    for (int k = 0; k < lines.size(); ++k)
        lrc << "[00:" << juce::String (juce::roundToInt (k * lineSeconds * 100) / 100).paddedLeft ('0', 2) << "."
            << juce::String (juce::roundToInt (k * lineSeconds * 100) % 100).paddedLeft ('0', 2) << "]" << lines[k] << "\n";
    // The lyrics file sits beside the song with the same name and an .lrc extension.
    ASSERT_TRUE (song.withFileExtension ("lrc").replaceWithText (lrc));

    auto program = session.start ({ { "ZELVO_START_PAGE", "lyrics" } }, { song.getFullPathName().toStdString() });
    const auto window = waitForMainWindow();
    ASSERT_NE (window, 0u);
    const auto bounds = session.x().bounds (window);
    // The lines' viewport: below the navigation bar and the header, above the player bar.
    const juce::Rectangle<int> view (bounds.getX(), bounds.getY() + navBarHeight + 76, bounds.getWidth(),
                                     bounds.getHeight() - navBarHeight - 76 - 118);

    /** The width of the accent-coloured text in the view, 0 for none. */
    auto highlightedWidth = [&] (const juce::Image& screen) {
        // Starting left past right means a screen with no accent pixels yields 0; every other row
        // is scanned, and the rightmost 12 columns are skipped.
        int left = view.getRight(), right = view.getX();
        for (int y = view.getY(); y < view.getBottom(); y += 2)
            for (int x = view.getX(); x < view.getRight() - 12; ++x)
                if (test::near (screen.getPixelAt (x, y), palette().accent, 40))
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        return right > left ? right - left + 1 : 0;
    };
    /** The line whose text, drawn as the page draws the current line, is that wide. */
    auto lineOfWidth = [&] (int width) {
        // The current line's font; the nearest width wins, so two similar widths could be
        // confused, which the lines' differing lengths avoid.
        const auto font = theme().font (26.0f, FontWeight::SemiBold);
        int best = -1;
        float bestDistance = 1.0e9f;
        for (int k = 0; k < lines.size(); ++k)
        {
            const auto distance = std::abs (font.getStringWidthFloat (lines[k]) - (float) width);
            if (distance < bestDistance)
                bestDistance = distance, best = k;
        }
        return best;
    };

    struct Shot
    {
        // Frames captured just before and just after the screenshot, to bracket when it was taken.
        juce::int64 before, after;
        int line;
    };
    std::vector<Shot> shots;
    ASSERT_TRUE (session.audio().waitUntilPlayed (0.5, rate, "default", 30000));
    // Ten shots about 0.8 s apart cover more than the six lines; the fifth is kept under a name.
    for (int i = 0; i < 10; ++i)
    {
        const auto before = session.audio().framesCaptured();
        const auto screen = session.screenshot (i == 4 ? "dark-lyrics-sung-line" : "");
        const auto after = session.audio().framesCaptured();
        shots.push_back ({ before, after, lineOfWidth (highlightedWidth (screen)) });
        session.audio().waitUntilPlayed (0.8, rate, "default", 30000);
    }
    ASSERT_TRUE (session.quit (*program));

    // A shot counts when the same line was due from a little before it began
    // until a little after it ended (the screen trails the playhead slightly).
    const auto played = session.audio().captured();
    // Each tone check fits 0.15 s of audio.
    const int span = (int) (0.15 * rate);
    auto toneAt = [&] (juce::int64 end) {
        int best = -1;
        double bestLevel = 0.0;
        // Windows reaching outside the capture give -1.
        if (end - span < 0 || end > played.getNumSamples())
            return -1;
        for (int k = 0; k < lines.size(); ++k)
        {
            const auto level = amplitude (played, (int) (end - span), span, tones[k]);
            if (level > bestLevel)
                bestLevel = level, best = k;
        }
        // The loudest of the six tones counts only above 0.05, so silence or a blend of tones
        // gives -1.
        return bestLevel > 0.05 ? best : -1;
    };
    int counted = 0;
    for (const auto& shot : shots)
    {
        // A shot counts only when the same line was due 0.1 s before it began and 0.4 s after it
        // ended, so shots near a line change are dropped.
        const auto due = toneAt (shot.before - (juce::int64) (0.1 * rate));
        if (due < 0 || due != toneAt (shot.after + (juce::int64) (0.4 * rate)))
            continue;
        ++counted;
        EXPECT_EQ (shot.line, due) << "at frame " << shot.before;
    }
    // At least three of the ten shots must have been checked.
    EXPECT_GE (counted, 3);
}

TEST_F (PlayerPagesDesktop, TheQueueEqualiserLyricsAndMiniPlayerInBothThemes)
{
    // Each song gets one Deezer hit matching its artist, title, album and length with a red cover,
    // plus three other hits; the last points at an image that is never served.
    test::StandInCoverServices covers;
    covers.serveImage ("/red.jpg", imageBytes (juce::Colours::darkred));
    covers.serveImage ("/green.jpg", imageBytes (juce::Colours::seagreen));
    covers.serveImage ("/blue.jpg", imageBytes (juce::Colours::steelblue));

    const std::pair<const char*, const char*> songs[] = {
        { "Morning Tide", "Harbour Lights" }, { "Evening Glow", "Harbour Lights" }, { "Night Drive", "The Late Shift" }
    };
    juce::StringArray ids;
    double frequency = 440.0;
    for (const auto& [title, artist] : songs)
    {
        const auto file = writeSong (title, { frequency }, 20.0);
        // Songs play 440, 660 and 990 Hz.
        frequency *= 1.5;
        ids.add (juce::String (session.addSong (test::SongRow (file.getFullPathName()).withTitle (title).withArtist (artist)
                                                    .withAlbum ("Tides").withDuration (20.0))));
        covers.addDeezerHit ({ artist, title, "Tides", 20.0, "/red.jpg" });
        covers.addDeezerHit ({ "The Cover Band", title, "Covers, Volume 2", 230.0, "/green.jpg" });
        covers.addITunesHit ({ "Studio Singers", title, "Songs of the Sea", 190.0, "/blue.jpg" });
        covers.addITunesHit ({ "Karaoke Stars", title, "Sing Along Hits", 200.0, "/missing.jpg" });
    }
    // Lyrics for the current song only, with an empty line at 8 s.
    session.musicFolder().getChildFile ("Evening Glow.lrc")
        .replaceWithText ("[00:00.00]Evening glow on the water\n[00:04.00]Lights come on along the shore\n"
                          "[00:08.00]\n[00:10.00]We sail home before the night\n[00:14.00]Evening glow, evening glow\n");
    session.setSetting ("player.queue", ids.joinIntoString (","));
    // Index 1 makes Evening Glow current, the song with lyrics.
    session.setSetting ("player.queueIndex", "1");
    session.setSetting ("eq.preset", "Rock");
    session.setSetting ("eq.gains", "2,3,0.5,-1,0.5,2,2,2.5,0.5,0");
    const test::DesktopSession::Environment services { { "ZELVO_DEEZER_URL", covers.deezer.address() },
                                                       { "ZELVO_ITUNES_URL", covers.iTunes.address() } };

    for (const bool dark : { true, false })
    {
        session.setSetting ("ui.theme", dark ? "dark" : "light");
        // The test's theme follows the program's setting, so palette() gives the colours the
        // program draws with.
        theme().setDark (dark);
        // Each page gets a fresh start of the program in each theme, ten runs in all.
        for (const juce::String page : { "queue", "equaliser", "lyrics", "mini", "cover" })
        {
            SCOPED_TRACE (page);
            auto extra = services;
            extra.push_back ({ "ZELVO_START_PAGE", page.toStdString() });
            auto program = session.start (extra);
            const bool mini = page == "mini";
            auto window = mini ? waitForWindowOfWidth (380) : waitForMainWindow();
            ASSERT_NE (window, 0u);

            // Drawn: the page's background where nothing else is, or, for
            // the cover picker, the best match's thumbnail in its first tile.
            // The window may still be moving to its place, so it is asked each time.
            Window dialog = 0;
            if (page == "cover")
            {
                ASSERT_TRUE (session.waitFor ([&] {
                    const auto found = session.x().windowsNamed ("Find a cover");
                    dialog = found.empty() ? 0 : found.front();
                    return dialog != 0;
                }, 30000));
            }
            auto spot = [&] {
                if (dialog != 0)
                    return session.x().bounds (dialog).getPosition() + juce::Point<int> (24 + 75, 96 + 75);
                // A point where only background shows: 4 px inside the mini window's corner, or 40
                // px left of and 300 px above the main window's bottom-right.
                return session.x().bounds (window).getBottomRight() + juce::Point<int> (mini ? -4 : -40, mini ? -4 : -300);
            };
            // JPEG compression shifts colours slightly, which the tolerance of 24 covers.
            const auto colour = dialog != 0 ? juce::Colours::darkred : palette().background;
            EXPECT_TRUE (session.waitFor ([&] {
                const auto screen = session.screenshot();
                const auto at = spot();
                return screen.isValid() && test::near (screen.getPixelAt (at.x, at.y), colour, 24);
            }, 30000));
            // Screenshots are named by theme and page.
            session.screenshot ((dark ? "dark-" : "light-") + page + "-with-songs");
            EXPECT_TRUE (session.quit (*program));
        }
    }
}

} // namespace
} // namespace zelvo
