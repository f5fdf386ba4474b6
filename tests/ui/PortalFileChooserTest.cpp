#include "ui/PortalFileChooser.h"

#include <gtest/gtest.h>

namespace zelvo
{
namespace
{
TEST (PortalFileChooser, OnlyLocalFileAddressesNameAFile)
{
    const std::pair<const char*, const char*> cases[] = {
        { "file:///home/me/Music", "/home/me/Music" },
        { "file:///home/me/My%20Music/%C3%84rzte", "/home/me/My Music/\xc3\x84rzte" },
        { "FILE:///tmp/x", "/tmp/x" },
        { "file://localhost/tmp/x", "/tmp/x" },
        { "file://otherhost/tmp/x", "" },
        { "file:relative/x", "" },
        { "https://example.org/x.png", "" },
        { "/tmp/x", "" },
        { "file:///tmp/a%00b", "" },
        { "", "" },
    };
    for (const auto& [uri, path] : cases)
        EXPECT_EQ (PortalFileChooser::fileFromUri (juce::String::fromUTF8 (uri)).getFullPathName(), juce::String::fromUTF8 (path)) << uri;
}
} // namespace
} // namespace zelvo
