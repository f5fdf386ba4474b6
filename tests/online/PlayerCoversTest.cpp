#include "metadata/ArtworkLoading.h"
#include "online/OnlinePlayerFixture.h"
#include "online/OnlineTestSupport.h"
#include "support/WaitFor.h"

namespace zelvo
{
using PlayerCoversTest = test::OnlinePlayerFixture;

/** The songs the player says a cover was found for. */
struct FoundCovers : Player::Listener
{
    explicit FoundCovers (Player& p) : player (p) { player.addListener (this); }
    ~FoundCovers() override { player.removeListener (this); }
    void artworkFound (Player::SongId id) override
    {
        // Told once the cover can be read, not before.
        readyWhenTold = player.library().songById (id)->hasOnlineCover;
        ids.push_back (id);
    }

    Player& player;
    std::vector<Player::SongId> ids;
    bool readyWhenTold = false;
};

TEST_F (PlayerCoversTest, ACoverFoundInTheBackgroundReachesTheArtworkCacheAndTheLibrary)
{
    covers.serveImage ("/cover.jpg", test::pngBytes (32, 32));
    covers.addDeezerHit ({ "Artist", "Song", "Song", 5.0, "/cover.jpg" });
    const auto id = addSong ("song", "Artist", "Song");
    // Set before start(), so the player begins with the search enabled.
    setSetting ("covers.online", "1");
    auto& p = start();
    FoundCovers told (p);

    const auto path = p.library().songById (id)->path;
    EXPECT_FALSE (p.library().songById (id)->hasArtwork);
    ASSERT_TRUE (test::waitUntil ([&] { return p.library().songById (id)->hasOnlineCover; }, 30000));
    ASSERT_TRUE (test::waitUntil ([&] { return ! told.ids.empty(); }));
    EXPECT_EQ (told.ids, std::vector<Player::SongId> { id });
    EXPECT_TRUE (told.readyWhenTold);
    EXPECT_TRUE (ArtworkFiles::foundOnline (artworkFolder(), id).existsAsFile());
    EXPECT_EQ (queryText ("SELECT status FROM online_covers WHERE song_id = " + juce::String (id)), "found");

    // The cache is polled until it has the image; width 32 is the size of the image served above.
    ASSERT_TRUE (test::waitUntil ([&] { return p.artworkCache().get (id, path, ArtworkCache::Size::small).isValid(); }));
    EXPECT_EQ (p.artworkCache().get (id, path, ArtworkCache::Size::small).getWidth(), 32);
}

TEST_F (PlayerCoversTest, TurningTheSettingOffStopsTheWalk)
{
    covers.addDeezerHit ({ "Artist", "Song", "Song", 5.0, "/cover.jpg" });
    addSong ("song", "Artist", "Song");
    auto& p = start(); // the fixture leaves covers.online off
    ASSERT_TRUE (test::waitUntil ([&] { return ! p.scanner().isScanning(); }));
    // The extra half second gives a search that ignored the setting time to reach Deezer.
    test::runMessageLoopFor (500);
    EXPECT_EQ (covers.deezer.requestCount(), 0u);

    // Changing the setting at run time enables the finder without a restart.
    p.settings().set (settingKeys::coversOnline, "1");
    EXPECT_TRUE (p.coverFinder().isEnabled());
    ASSERT_TRUE (test::waitUntil ([&] { return covers.deezer.requestCount() > 0; }));
}
} // namespace zelvo
