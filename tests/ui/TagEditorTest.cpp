/*
 * Drives TagEditor against real song files. Each test adds short songs to the fixture's database,
 * starts the player, and opens an editor on a list of song ids. It then checks three things: the
 * tags read back from disk, the library rows, and the editor's error text. Raw file bytes are
 * compared to prove that a cancelled or failed save left a file untouched. A counter bumped by the
 * editor's onClose tells whether a save closed the dialog. The last tests reach the editor through
 * the song table's menu and through TagEditor::open, which makes a real dialog window.
 */
#include "PlayerWindowFixture.h"
#include "RecordingNavigator.h"
#include "Rendering.h"
#include "XWindows.h"
#include "library/Statement.h"
#include "metadata/ArtworkLoading.h"
#include "support/UnwritableFile.h"
#include "ui/SongTable.h"
#include "ui/TagEditor.h"

namespace zelvo
{
namespace
{
class TagEditorTest : public test::PlayerWindowTest
{
protected:
    // Later expectations ("Gone.wav", the cleared title becoming "My Song") show that the file is
    // named after the title with a .wav ending.
    juce::int64 addShortSong (const juce::String& title, const juce::String& artist, double seconds = 2.0)
    {
        const auto file = writeSong (title, seconds);
        return test::insertSong (*db, test::SongRow (file.getFullPathName()).withTitle (title).withArtist (artist).withDuration (seconds));
    }

    // Wiring onClose lets each test see whether a save would have closed the dialog: a successful
    // save leaves closed at 1, a failed one at 0.
    std::unique_ptr<TagEditor> editor (std::vector<juce::int64> ids)
    {
        auto e = std::make_unique<TagEditor> (*player, std::move (ids));
        e->onClose = [this] { ++closed; };
        return e;
    }

    juce::File fileOf (juce::int64 id) { return juce::File (player->library().songById (id)->path); }

    // An ASSERT cannot end a function that returns a value, so a failed read is only recorded and
    // default tags come back.
    SongTags tagsIn (juce::int64 id)
    {
        SongTags tags;
        EXPECT_TRUE (readTags (fileOf (id), tags));
        return tags;
    }

    // A 32 by 32 PNG of one flat colour, written into the test's temporary folder, so a saved
    // cover can be matched byte for byte against its source.
    juce::File imageFile (const juce::String& name, juce::Colour colour)
    {
        juce::Image image (juce::Image::RGB, 32, 32, true);
        juce::Graphics (image).fillAll (colour);
        const auto file = temp.file (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    int closed = 0;
};

TEST_F (TagEditorTest, NumberFieldsTakeAtMostFourDigits)
{
    const auto id = addShortSong ("Song", "Artist");
    start();
    auto e = editor ({ id });
    for (const auto field : { TagEditor::year, TagEditor::track, TagEditor::disc })
    {
        auto& box = e->editor (field);
        box.setText ({});
        // Letters are dropped and at most four digits are kept. "1a9b8" leaves 198, and of the
        // next "45" only the 4 fits, giving 1984.
        box.insertTextAtCaret ("1a9b8");
        box.insertTextAtCaret ("45");
        EXPECT_EQ (box.getText(), "1984") << field;
    }
}

TEST_F (TagEditorTest, SavingOneSongWritesEveryFieldAndAClearedTitleBecomesTheFileName)
{
    const auto id = addShortSong ("My Song", "Artist");
    start();
    auto e = editor ({ id });
    EXPECT_EQ (e->editor (TagEditor::title).getText(), "My Song");
    // A title of spaces only counts as cleared. The artist's surrounding spaces are trimmed on
    // save.
    e->editor (TagEditor::title).setText ("   ");
    e->editor (TagEditor::artist).setText ("  New Artist ");
    e->editor (TagEditor::album).setText (juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9"));
    e->editor (TagEditor::year).setText ("1999");
    e->editor (TagEditor::track).setText ("7");
    e->editor (TagEditor::comment).setText ("Said so");

    // A successful save closes the dialog exactly once. The new artist reaches both the file and
    // the library row.
    ASSERT_TRUE (e->save());
    EXPECT_EQ (closed, 1);
    const auto tags = tagsIn (id);
    EXPECT_EQ (tags.title, "My Song"); // the file's name without .wav
    EXPECT_EQ (tags.artist, "New Artist");
    EXPECT_EQ (tags.album, juce::String::fromUTF8 ("\xc3\x89t\xc3\xa9"));
    EXPECT_EQ (tags.year, 1999);
    EXPECT_EQ (tags.trackNo, 7);
    EXPECT_EQ (tags.comment, "Said so");
    EXPECT_EQ (player->library().songById (id)->artist, "New Artist");
}

TEST_F (TagEditorTest, CancelWritesNothing)
{
    const auto id = addShortSong ("Keep", "Artist");
    start();
    // The raw bytes are taken before editing, so any write at all, even one that keeps the same
    // tags, would show.
    const auto before = bytesOf (fileOf (id));
    {
        auto e = editor ({ id });
        // The editor is destroyed at the end of this block without save, which stands for
        // cancelling.
        e->editor (TagEditor::title).setText ("Changed");
    }
    EXPECT_TRUE (bytesOf (fileOf (id)) == before);
    EXPECT_EQ (player->library().songById (id)->title, "Keep");
}

TEST_F (TagEditorTest, SeveralSongsGetOnlyTheChangedFieldsAndAnUnwritableOneIsLeftWhole)
{
    const auto a = addShortSong ("One", "Same");
    const auto b = addShortSong ("Two", "Same");
    const auto c = addShortSong ("Three", "Other");
    start();
    // Each file first gets tags of its own, which the edit must keep.
    for (const auto& [id, title, album] : { std::tuple<juce::int64, const char*, const char*> { a, "One", "A1" }, { b, "Two", "A2" }, { c, "Three", "A3" } })
    {
        SongTags tags = tagsIn (id);
        tags.title = title;
        tags.artist = id == c ? "Other" : "Same";
        tags.album = album;
        // Each file gets a different track number from its own id, so a later check can tell that
        // the track was not overwritten with a shared value.
        tags.trackNo = (int) id;
        ASSERT_TRUE (player->writeTags (id, tags, PictureChange::keep()));
    }

    const auto locked = fileOf (b);
    const auto before = bytesOf (locked);
    test::UnwritableFile unwritable (locked);
    // Some environments cannot take write permission away, so the test is skipped there rather
    // than failing.
    if (! unwritable.made())
        GTEST_SKIP() << "cannot make a file unwritable here";

    auto e = editor ({ a, b, c });
    EXPECT_TRUE (e->editsSeveral());
    // Shared values show; differing ones are empty; title and track stay per song.
    EXPECT_EQ (e->editor (TagEditor::artist).getText(), "");
    EXPECT_EQ (e->editor (TagEditor::album).getText(), "");
    EXPECT_FALSE (e->editor (TagEditor::title).isEnabled());
    EXPECT_FALSE (e->editor (TagEditor::track).isEnabled());

    e->editor (TagEditor::genre).setText ("Jazz");
    e->editor (TagEditor::year).setText ("2001");
    // Save reports failure because b cannot be written, yet a and c are still written below. The
    // dialog stays open.
    EXPECT_FALSE (e->save());
    EXPECT_EQ (closed, 0);

    // One message, naming the file that failed.
    const auto lines = juce::StringArray::fromLines (e->errorText());
    ASSERT_EQ (lines.size(), 1) << e->errorText();
    EXPECT_TRUE (lines[0].startsWith (locked.getFileName() + ": ")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("read-only")) << lines[0];
    // Only the song that failed stays pending, so a second save would try just that one.
    EXPECT_EQ (e->songsToWrite(), (std::vector<juce::int64> { b }));

    // The two writable songs got the changed genre and year but kept their own title, album and
    // track.
    for (const auto& [id, title, album] : { std::tuple<juce::int64, const char*, const char*> { a, "One", "A1" }, { c, "Three", "A3" } })
    {
        const auto tags = tagsIn (id);
        EXPECT_EQ (tags.genre, "Jazz");
        EXPECT_EQ (tags.year, 2001);
        EXPECT_EQ (tags.title, title);
        EXPECT_EQ (tags.album, album);
        EXPECT_EQ (tags.trackNo, (int) id);
        EXPECT_EQ (player->library().songById (id)->genre, "Jazz");
    }
    EXPECT_TRUE (bytesOf (locked) == before);
    // The library still shows what the unwritten file holds.
    EXPECT_EQ (player->library().songById (b)->genre, "");
    EXPECT_EQ (player->library().songById (b)->title, "Two");
}

TEST_F (TagEditorTest, FilesThatVanishedOrAreNoMusicEachGetTheirOwnMessage)
{
    const auto gone = addShortSong ("Gone", "X");
    // A library row that points at a plain text file with an .mp3 name.
    const auto fake = test::insertSong (*db, test::SongRow (music().getChildFile ("fake.mp3").getFullPathName()).withTitle ("Fake"));
    const auto fine = addShortSong ("Fine", "X");
    ASSERT_TRUE (music().getChildFile ("fake.mp3").replaceWithText ("just words, no music"));
    start();
    // Deleted only after the player started, so the library still lists the song when the editor
    // opens.
    ASSERT_TRUE (fileOf (gone).deleteFile());

    auto e = editor ({ gone, fake, fine });
    e->editor (TagEditor::composer).setText ("Writer");
    EXPECT_FALSE (e->save());
    const auto lines = juce::StringArray::fromLines (e->errorText());
    // The two failures each get one line, in the order of the ids. The third song is still
    // written.
    ASSERT_EQ (lines.size(), 2) << e->errorText();
    EXPECT_EQ (lines[0], "Gone.wav: the file is no longer there.");
    EXPECT_EQ (lines[1], "fake.mp3: not a music file ZELVO can write tags to.");
    EXPECT_EQ (tagsIn (fine).composer, "Writer");
    EXPECT_EQ (music().getChildFile ("fake.mp3").loadFileAsString(), "just words, no music");
}

TEST_F (TagEditorTest, AReadOnlySongKeepsTheDialogOpenWithTheMessageInDanger)
{
    const auto id = addShortSong ("Locked", "X");
    start();
    const auto before = bytesOf (fileOf (id));
    test::UnwritableFile unwritable (fileOf (id));
    if (! unwritable.made())
        GTEST_SKIP() << "cannot make a file unwritable here";

    auto e = editor ({ id });
    // The editor is given its real size so that the message lands in the region sampled below.
    e->setSize (TagEditor::width, TagEditor::height);
    e->editor (TagEditor::title).setText ("New");
    EXPECT_FALSE (e->save());
    EXPECT_EQ (closed, 0);
    EXPECT_EQ (e->errorText(), "Couldn't write to the file. It may be read-only or open in another program.");
    EXPECT_EQ (e->editor (TagEditor::title).getText(), "New");
    EXPECT_TRUE (bytesOf (fileOf (id)) == before);
    EXPECT_EQ (player->library().songById (id)->title, "Locked");

    // The message is drawn in the danger colour, beside the buttons.
    const auto image = e->createComponentSnapshot (e->getLocalBounds());
    int dangerPixels = 0;
    // Sampling rows 60 to 24 pixels above the bottom edge, from x 24 to 300. It counts pixels
    // within a tolerance of 40 of the palette's danger colour, and more than 20 such pixels means
    // the message is drawn there in that colour.
    for (int y = TagEditor::height - 60; y < TagEditor::height - 24; ++y)
        for (int x = 24; x < 300; ++x)
            if (test::near (image.getPixelAt (x, y), palette().danger, 40))
                ++dangerPixels;
    EXPECT_GT (dangerPixels, 20);
}

TEST_F (TagEditorTest, RemoveThenChangeWritesTheNewCoverAndDropsTheOnlineOne)
{
    const auto id = addShortSong ("Covered", "X");
    // Marks the song as having a found online cover, which makes hasOnlineCover true once the
    // player starts.
    Statement (*db, "INSERT INTO online_covers (song_id, status, checked_at) VALUES (?, 'found', 1)").bind (1, id).run();
    start();
    // The cover image is put where the artwork cache expects the online cover of this song.
    const auto online = ArtworkFiles::foundOnline (player->artworkCache().artworkFolder(), id);
    online.getParentDirectory().createDirectory();
    ASSERT_TRUE (imageFile ("online.png", juce::Colours::green).copyFileTo (online));
    ASSERT_TRUE (player->library().songById (id)->hasOnlineCover);

    auto e = editor ({ id });
    // Without an embedded picture the online cover shows.
    EXPECT_TRUE (e->shownCover().isValid());
    e->removeArtwork();
    EXPECT_FALSE (e->shownCover().isValid());
    // A file that does not exist and a file that is not an image are both refused, and each leaves
    // the removed state as it was.
    EXPECT_FALSE (e->useArtworkFile (temp.file ("missing.png")));
    ASSERT_TRUE (temp.file ("broken.jpg").replaceWithText ("not an image"));
    EXPECT_FALSE (e->useArtworkFile (temp.file ("broken.jpg")));
    const auto chosen = imageFile ("new.png", juce::Colours::red);
    ASSERT_TRUE (e->useArtworkFile (chosen));
    ASSERT_TRUE (e->save());

    const auto picture = readEmbeddedPicture (fileOf (id));
    ASSERT_TRUE (picture.has_value());
    EXPECT_EQ (picture->mimeType, "image/png");
    EXPECT_TRUE (picture->data == bytesOf (chosen));
    // Saving an embedded picture deletes the online cover file and switches the library from the
    // online flag to hasArtwork.
    EXPECT_FALSE (online.existsAsFile());
    EXPECT_FALSE (player->library().songById (id)->hasOnlineCover);
    EXPECT_TRUE (player->library().songById (id)->hasArtwork);
}

TEST_F (TagEditorTest, EditingThePlayingSongKeepsItPlayingWhereItWas)
{
    // Twenty seconds, so the song cannot end during the waits below.
    const auto id = addShortSong ("Playing", "X", 20.0);
    start();
    player->playSongs ({ id }, 0, false);
    ASSERT_TRUE (test::waitUntil ([&] { return player->isPlaying() && player->position() > 0.5; }));

    auto e = editor ({ id });
    e->editor (TagEditor::title).setText ("Renamed while playing");
    const auto before = player->position();
    ASSERT_TRUE (e->save());

    EXPECT_EQ (tagsIn (id).title, "Renamed while playing");
    EXPECT_EQ (player->currentSongId(), id);
    EXPECT_TRUE (player->isPlaying());
    // The position must neither restart from zero (allowing 0.05 s of jitter) nor jump ahead by 5
    // s or more across the save.
    EXPECT_GE (player->position(), before - 0.05);
    EXPECT_LT (player->position(), before + 5.0);
    const auto after = player->position();
    // Playback must keep advancing after the save, not just report a position.
    EXPECT_TRUE (test::waitUntil ([&] { return player->position() > after + 0.3; }));
    EXPECT_EQ (player->currentSongInfo()->title, "Renamed while playing");
}

TEST_F (TagEditorTest, TheSongMenuOffersTheEditorForOneSongOrTheWholeSelection)
{
    const auto a = addShortSong ("A", "X");
    const auto b = addShortSong ("B", "X");
    start();
    test::RecordingNavigator navigator;
    navigator.tagEditorBuilt = true;
    SongTable table (*player, navigator, SongTable::Mode::library);
    table.setSize (1000, 400);
    table.setSongs (player->library().allSongs());

    // Rebuilds the menu for row 0 on each call. It returns the action of the item with that exact
    // text when the item is enabled, and an empty function otherwise, so ASSERT_NE against nullptr
    // checks presence and enablement together.
    auto action = [&] (const juce::String& text) {
        const auto menu = table.menuFor (0);
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem().isEnabled ? it.getItem().action : std::function<void()>();
        return std::function<void()>();
    };

    table.listBox().selectRow (0);
    ASSERT_NE (action ("Edit song tags"), nullptr);
    action ("Edit song tags")();
    // With two rows selected, the menu item's text names the count.
    table.listBox().selectRangeOfRows (0, 1);
    ASSERT_NE (action ("Edit tags of 2 songs..."), nullptr);
    action ("Edit tags of 2 songs...")();
    // The navigator records one group per invocation, in order: first the single song, then both.
    ASSERT_EQ (navigator.editedTagGroups.size(), 2u);
    EXPECT_EQ (navigator.editedTagGroups[0], (std::vector<juce::int64> { a }));
    EXPECT_EQ (navigator.editedTagGroups[1], (std::vector<juce::int64> { a, b }));
}

TEST_F (TagEditorTest, TheWindowOpensAtTheSizeTheEditorAsksFor)
{
    test::XWindows::ignoreErrors();
    const auto a = addShortSong ("A", "X");
    const auto b = addShortSong ("B", "X");
    start();

    struct Case
    {
        std::vector<juce::int64> ids;
        int height;
    };
    // Editing several songs makes the dialog taller by severalExtraHeight. The width stays the
    // same.
    for (const auto& k : { Case { { a }, TagEditor::height }, Case { { a, b }, TagEditor::height + TagEditor::severalExtraHeight } })
    {
        TagEditor::open (*player, k.ids);
        juce::DialogWindow* window = nullptr;
        // Polls the top-level windows until a dialog holding a TagEditor is on the desktop. When
        // several match, the last one found wins.
        ASSERT_TRUE (test::waitUntil ([&] {
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (dynamic_cast<TagEditor*> (w->getContentComponent()) != nullptr && w->isOnDesktop())
                        window = w;
            return window != nullptr;
        }));
        // Messages queued while the window opened are handled before its size is read.
        test::deliverPendingMessages();
        const auto* content = window->getContentComponent();
        EXPECT_EQ (content->getWidth(), TagEditor::width) << k.ids.size();
        EXPECT_EQ (content->getHeight(), k.height) << k.ids.size();
        // Deleting the window before the next case keeps the search from finding this dialog
        // again.
        delete window;
    }
}
} // namespace
} // namespace zelvo
