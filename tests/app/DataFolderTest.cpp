/*
 * Checks how the data folder is chosen and created. A non-empty ZELVO_DATA_DIR wins. Otherwise an
 * absolute XDG_DATA_HOME gives XDG_DATA_HOME/ZELVO, and failing that HOME/.local/share/ZELVO is
 * used. The chosen folder and its backups subfolder get mode 0700, and the database, artwork and
 * backups paths are its children. ScopedEnvironment lets each test change variables, and nothing
 * is cached, so each call follows the current environment.
 */
#include "core/DataFolder.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace zelvo
{
namespace
{
// Masks st_mode down to the permission bits, so a directory made with 0700 reads back as exactly
// 0700.
int modeOf (const juce::File& f)
{
    struct stat info {};
    ::stat (f.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}

TEST (DataFolder, OverrideIsCreatedWithMissingParentsAndPrivateMode)
{
    test::TempFolder temp;
    // Two missing parents above the wanted folder test that the whole chain is created.
    const auto wanted = temp.file ("deep/er/ZelvoData");
    test::ScopedEnvironment env;
    env.set ("ZELVO_DATA_DIR", wanted.getFullPathName().toStdString());

    EXPECT_EQ (dataFolder(), wanted);
    EXPECT_TRUE (wanted.isDirectory());
    EXPECT_EQ (modeOf (wanted), 0700);
    // The database file is only named here, not required to exist, while the artwork folder is
    // also checked on disk.
    EXPECT_EQ (databaseFile(), wanted.getChildFile ("library.db"));
    EXPECT_EQ (artworkFolder(), wanted.getChildFile ("artwork"));
    EXPECT_TRUE (wanted.getChildFile ("artwork").isDirectory());
    EXPECT_EQ (backupsFolder(), wanted.getChildFile ("backups"));
    EXPECT_EQ (modeOf (wanted.getChildFile ("backups")), 0700); // copies of the whole library
}

TEST (DataFolder, FallsBackThroughXdgDataHomeToTheHomeFolder)
{
    test::TempFolder temp;
    test::ScopedEnvironment env;
    // An empty ZELVO_DATA_DIR counts as unset, so the XDG variable decides.
    env.set ("ZELVO_DATA_DIR", "")
        .set ("XDG_DATA_HOME", temp.file ("xdg").getFullPathName().toStdString())
        .set ("HOME", temp.file ("home").getFullPathName().toStdString());

    EXPECT_EQ (dataFolder(), temp.file ("xdg/ZELVO"));

    // An empty XDG_DATA_HOME falls through to HOME just as an unset one does below.
    env.set ("XDG_DATA_HOME", "");
    EXPECT_EQ (dataFolder(), temp.file ("home/.local/share/ZELVO"));
    // The fallback folder is created too, not only worked out.
    EXPECT_TRUE (temp.file ("home/.local/share/ZELVO").isDirectory());

    env.unset ("XDG_DATA_HOME");
    EXPECT_EQ (dataFolder(), temp.file ("home/.local/share/ZELVO"));

    // A relative XDG_DATA_HOME is invalid and ignored.
    env.set ("XDG_DATA_HOME", "relative/dir");
    EXPECT_EQ (dataFolder(), temp.file ("home/.local/share/ZELVO"));
}

// Changing the variable between two calls moves databaseFile, so no earlier answer is kept.
TEST (DataFolder, IsWorkedOutAgainOnEveryCall)
{
    test::TempFolder temp;
    test::ScopedEnvironment env;
    env.set ("ZELVO_DATA_DIR", temp.file ("one").getFullPathName().toStdString());
    EXPECT_EQ (databaseFile(), temp.file ("one/library.db"));
    env.set ("ZELVO_DATA_DIR", temp.file ("two").getFullPathName().toStdString());
    EXPECT_EQ (databaseFile(), temp.file ("two/library.db"));
}
} // namespace
} // namespace zelvo
