#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
namespace
{
/** What `cmake --install` puts under a prefix: the program, its desktop
    entry and its icon, as desktops look for them. */
TEST (Install, PutsTheProgramItsDesktopEntryAndIconsUnderThePrefix)
{
    test::TempFolder prefix;
    const auto build = juce::File (ZELVO_BINARY).getParentDirectory().getParentDirectory();
    test::Subprocess install ({ "/usr/bin/cmake", "--install", build.getFullPathName().toStdString(),
                                "--prefix", prefix.path().getFullPathName().toStdString() },
                              {}, prefix.file ("install.log").getFullPathName().toStdString());
    ASSERT_EQ (install.waitForExit (120000), std::optional<int> (0)) << prefix.file ("install.log").loadFileAsString();

    const auto program = prefix.file ("bin/zelvo");
    EXPECT_TRUE (program.existsAsFile());
    EXPECT_TRUE (program.hasFileExtension ("") && program.getSize() == juce::File (ZELVO_BINARY).getSize());

    // The file name is what the media widgets find through DesktopEntry "zelvo".
    const auto entry = prefix.file ("share/applications/zelvo.desktop");
    ASSERT_TRUE (entry.existsAsFile());
    juce::StringPairArray keys;
    for (const auto& line : juce::StringArray::fromLines (entry.loadFileAsString()))
        if (line.containsChar ('='))
            keys.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    EXPECT_EQ (keys["Type"], "Application");
    EXPECT_EQ (keys["Name"], "ZELVO");
    EXPECT_EQ (keys["Exec"], "zelvo %F");
    EXPECT_EQ (keys["Icon"], "zelvo");
    // A MIME type for every kind of music file the library takes.
    const auto types = juce::StringArray::fromTokens (keys["MimeType"], ";", "");
    for (const auto* type : { "audio/mpeg", "audio/x-wav", "audio/x-aiff", "audio/flac", "audio/ogg", "audio/mp4",
                              "audio/x-m4a", "audio/aac", "audio/x-ms-wma" })
        EXPECT_TRUE (types.contains (type)) << type;

    // What software centres and man look for.
    EXPECT_TRUE (prefix.file ("share/metainfo/org.zelvo.zelvo.metainfo.xml").existsAsFile());
    EXPECT_TRUE (prefix.file ("share/man/man1/zelvo.1").existsAsFile());

    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
    {
        const auto icon = prefix.file ("share/icons/hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps/zelvo.png");
        const auto image = juce::ImageFileFormat::loadFrom (icon);
        EXPECT_TRUE (image.isValid()) << icon.getFullPathName();
        EXPECT_EQ (image.getWidth(), size);
        EXPECT_EQ (image.getHeight(), size);
    }
}
} // namespace
} // namespace zelvo
