#include "support/Subprocess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace zelvo
{
namespace
{
/** Runs a tool to its end and gives what it printed, or fails the test. */
juce::String run (const test::TempFolder& temp, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment = {}, int timeoutMs = 30000)
{
    const auto output = temp.file ("output.txt");
    test::Subprocess tool (arguments, environment, output.getFullPathName().toStdString());
    const auto status = tool.waitForExit (timeoutMs);
    const auto text = output.loadFileAsString();
    EXPECT_EQ (status, std::optional<int> (0)) << arguments[0] << " " << arguments[1] << "\n" << text;
    return text;
}

/** The package built from this build's program holds what desktops, software
    centres, man and dpkg look for, and the program runs from where the
    package puts it. */
TEST (PackageProgram, HoldsTheProgramAndItsDesktopFilesAndRunsFromAnInstalledTree)
{
    test::TempFolder temp;
    const auto build = juce::File (ZELVO_BINARY).getParentDirectory().getParentDirectory();
    const auto out = temp.file ("out");

    const auto printed = run (temp, { "/usr/bin/bash", ZELVO_SOURCE_DIR "/scripts/package.sh", "--prebuilt",
                                      out.getFullPathName().toStdString() },
                              { { "ZELVO_BUILD_DIR", build.getFullPathName().toStdString() } }, 120000);
    const auto debs = out.findChildFiles (juce::File::findFiles, false, "*.deb");
    ASSERT_EQ (debs.size(), 1) << printed;
    const auto deb = debs[0].getFullPathName().toStdString();
    EXPECT_EQ (printed.trim(), debs[0].getFullPathName());
    EXPECT_TRUE (debs[0].getFileName().startsWith (juce::String ("zelvo_") + JUCE_APPLICATION_VERSION_STRING + "_"));

    const auto contents = run (temp, { "/usr/bin/dpkg-deb", "-c", deb });
    juce::StringArray expected { "./usr/bin/zelvo", "./usr/share/applications/zelvo.desktop",
                                 "./usr/share/metainfo/org.zelvo.zelvo.metainfo.xml", "./usr/share/man/man1/zelvo.1.gz",
                                 "./usr/share/doc/zelvo/copyright", "./usr/share/doc/zelvo/changelog.gz" };
    for (const int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 })
        expected.add ("./usr/share/icons/hicolor/" + juce::String (size) + "x" + juce::String (size) + "/apps/zelvo.png");
    for (const auto& path : expected)
        EXPECT_TRUE (contents.contains (" " + path + "\n")) << path << "\n" << contents;
    // Installed by root, for everyone.
    EXPECT_TRUE (contents.contains ("-rwxr-xr-x root/root")) << contents;
    EXPECT_FALSE (contents.contains ("/DEBIAN")) << contents;

    // The libraries the program links, as dpkg-shlibdeps found them.
    const auto depends = run (temp, { "/usr/bin/dpkg-deb", "-f", deb, "Depends" });
    for (const auto* library : { "libc6 (>=", "libsqlite3-0", "libtag1v5", "libavformat59" })
        EXPECT_TRUE (depends.contains (library)) << library << " in " << depends;
    EXPECT_EQ (run (temp, { "/usr/bin/dpkg-deb", "-f", deb, "Version" }).trim(), JUCE_APPLICATION_VERSION_STRING);

    // Errors only: the informational tags on the binary (build hardening,
    // words lintian takes for misspellings) are the build's business.
    run (temp, { "/usr/bin/lintian", "--fail-on", "error", deb }, {}, 120000);

    const auto installed = temp.file ("root");
    run (temp, { "/usr/bin/dpkg", "-x", deb, installed.getFullPathName().toStdString() });
    run (temp, { "/usr/bin/appstreamcli", "validate", "--no-net",
                 installed.getChildFile ("usr/share/metainfo/org.zelvo.zelvo.metainfo.xml").getFullPathName().toStdString() });

    const auto version = run (temp, { installed.getChildFile ("usr/bin/zelvo").getFullPathName().toStdString(), "--version" },
                              { { "ZELVO_DATA_DIR", temp.file ("data").getFullPathName().toStdString() } });
    EXPECT_EQ (version, juce::String ("ZELVO ") + JUCE_APPLICATION_VERSION_STRING + "\n");
}
} // namespace
} // namespace zelvo
