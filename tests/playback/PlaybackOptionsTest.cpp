/*
 * Checks that PlaybackOptions carries playback choices between runs through DatabaseSettings
 * stored in a library database. Each test wires an AudioEngine, PlayQueue, SongTransitions and
 * LoudnessLevelling to one PlaybackOptions. restore() reads the stored keys into those objects,
 * and the setters write choices back. The second test proves a choice persists by building a fresh
 * set of objects on the same database and calling restore() again, so a value counts as kept only
 * if it went through the database.
 */
#include "core/Settings.h"
#include "library/Database.h"
#include "library/DatabaseSettings.h"
#include "playback/AudioEngine.h"
#include "playback/PlaybackOptions.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelvo
{
namespace
{
// The stored values come from a file the user may have edited or damaged:
// whatever they say, the engine ends up with values it can play with.
TEST (PlaybackOptions, RestoresStoredChoicesWithinTheirLimits)
{
    // One stored set of volume, rate and repeat text, with the gain, speed and repeat mode that
    // restore() must produce from it.
    struct Case
    {
        const char* volume;
        const char* rate;
        const char* repeat;
        float expectedGain;
        double expectedRate;
        PlayQueue::Repeat expectedRepeat;
    };
    // The rows show the rules. In-range values pass through. 7 and 9 clamp to full gain and
    // maxSpeed, and -3 and 0.01 clamp to 0 and minSpeed. nan and inf fall back to 0.8 gain and
    // normal speed. Unparsable text reads as 0, so it clamps to silence and minSpeed. "1abc" is
    // read by its leading 1 as repeat all, and the out-of-range codes -1 and 3 give off.
    const Case cases[] {
        { "0.25", "1.5", "2", 0.25f, 1.5, PlayQueue::Repeat::one },
        { "7", "9", "1", 1.0f, SpeedProcessor::maxSpeed, PlayQueue::Repeat::all },
        { "-3", "0.01", "-1", 0.0f, SpeedProcessor::minSpeed, PlayQueue::Repeat::off },
        { "nan", "inf", "3", 0.8f, 1.0, PlayQueue::Repeat::off },
        { "loud", "fast", "1abc", 0.0f, SpeedProcessor::minSpeed, PlayQueue::Repeat::all },
    };

    for (const auto& c : cases)
    {
        // Labels failures with the volume text, which differs in every row.
        SCOPED_TRACE (c.volume);
        // A fresh folder and database for each row, so no row sees another row's stored values.
        test::TempFolder temp;
        Database db (temp.file ("library.db"));
        DatabaseSettings settings (db);
        settings.set ("player.volume", c.volume);
        settings.set ("player.rate", c.rate);
        settings.set ("player.repeat", c.repeat);
        settings.set ("player.muted", "1");
        // Three equaliser gains: bands 0 to 2 take them, and band 3, which has no value, must stay
        // at 0.
        settings.set ("eq.gains", "1,2,3");

        AudioEngine engine;
        PlayQueue queue;
        SongTransitions transitions (engine, queue, {});
        LoudnessLevelling levelling (db, {});
        // The levelling keys get the same junk text as volume and rate. restore() runs after these
        // writes, so they are what it reads.
        settings.set ("player.levelling", c.volume);
        settings.set ("player.preamp", c.rate);
        settings.set ("player.levellingReference", c.rate);
        PlaybackOptions (settings, engine, queue, transitions, levelling).restore();

        // An unknown mode is the default one; figures stay within their limits.
        EXPECT_EQ (levelling.choices().mode, LoudnessLevelling::Mode::automatic);
        EXPECT_GE (levelling.choices().preamp, LoudnessLevelling::minPreamp);
        EXPECT_LE (levelling.choices().preamp, LoudnessLevelling::maxPreamp);
        EXPECT_GE (levelling.choices().reference, LoudnessLevelling::minReference);
        EXPECT_LE (levelling.choices().reference, LoudnessLevelling::maxReference);

        EXPECT_FLOAT_EQ (engine.gain(), c.expectedGain);
        EXPECT_DOUBLE_EQ (engine.speedProcessor().speed(), c.expectedRate);
        EXPECT_EQ (queue.repeatMode(), c.expectedRepeat);
        EXPECT_TRUE (engine.isMuted());
        EXPECT_FLOAT_EQ (engine.equaliser().gain (2), 3.0f);
        EXPECT_FLOAT_EQ (engine.equaliser().gain (3), 0.0f);
    }
}

TEST (PlaybackOptions, EveryChoiceIsKeptForTheNextRun)
{
    test::TempFolder temp;
    Database db (temp.file ("library.db"));
    DatabaseSettings settings (db);
    AudioEngine engine;
    PlayQueue queue;
    SongTransitions transitions (engine, queue, {});
    LoudnessLevelling levelling (db, {});
    PlaybackOptions options (settings, engine, queue, transitions, levelling);
    // A new user levels in Auto, towards -18 LUFS, tags first, peaks kept down.
    options.restore();
    // The defaults a new user gets when nothing about levelling is stored yet.
    EXPECT_EQ (levelling.choices().mode, LoudnessLevelling::Mode::automatic);
    EXPECT_EQ (levelling.choices().reference, -18.0);
    EXPECT_EQ (levelling.choices().preamp, 0.0);
    EXPECT_TRUE (levelling.choices().preferTags);
    EXPECT_TRUE (levelling.choices().peakProtection);

    options.setMuted (true);
    options.setKeylock (false);
    options.setEqGain (0, 4.5f);
    // Changing one band marks the preset Custom. An unknown preset name is refused and leaves that
    // mark in place.
    EXPECT_EQ (settings.get ("eq.preset"), "Custom");
    EXPECT_FALSE (options.applyEqPreset ("Nothing like it"));
    EXPECT_EQ (settings.get ("eq.preset"), "Custom");
    options.setRate (std::numeric_limits<double>::quiet_NaN()); // ignored
    options.setRate (0.75);
    options.setTransitions ({ false, true, 0.2, false }); // a crossfade too short: the shortest
    options.setLevelling ({ LoudnessLevelling::Mode::track, -23.0, 9.0, false, false }); // pre-amp beyond +6

    // A second set of objects on the same database stands for the next run: only what restore()
    // finds stored can reach them.
    AudioEngine nextEngine;
    PlayQueue nextQueue;
    SongTransitions nextTransitions (nextEngine, nextQueue, {});
    LoudnessLevelling nextLevelling (db, {});
    DatabaseSettings nextRun (db);
    PlaybackOptions (nextRun, nextEngine, nextQueue, nextTransitions, nextLevelling).restore();
    EXPECT_EQ (nextLevelling.choices().mode, LoudnessLevelling::Mode::track);
    EXPECT_EQ (nextLevelling.choices().reference, -23.0);
    // The +9 pre-amp is clamped either when stored or when read; either way the next run sees
    // maxPreamp.
    EXPECT_EQ (nextLevelling.choices().preamp, LoudnessLevelling::maxPreamp);
    EXPECT_FALSE (nextLevelling.choices().preferTags);
    EXPECT_FALSE (nextLevelling.choices().peakProtection);
    EXPECT_FALSE (nextTransitions.choices().gapless);
    EXPECT_TRUE (nextTransitions.choices().crossfade);
    EXPECT_EQ (nextTransitions.choices().crossfadeSeconds, SongTransitions::minCrossfadeSeconds);
    EXPECT_FALSE (nextTransitions.choices().smart);
    EXPECT_TRUE (nextEngine.isMuted());
    EXPECT_FALSE (nextEngine.speedProcessor().isKeylockOn());
    EXPECT_FLOAT_EQ (nextEngine.equaliser().gain (0), 4.5f);
    EXPECT_DOUBLE_EQ (nextEngine.speedProcessor().speed(), 0.75);
}
} // namespace
} // namespace zelvo
