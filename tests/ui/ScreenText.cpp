/*
 * Reads the words in one area of a screenshot. The area is cropped and prepared with ImageMagick's
 * convert, and tesseract then reads the prepared image. readScreenText does this twice in a temp
 * folder, once on a single colour channel and once on grey, and joins the two readings with a
 * newline.
 */
#include "ScreenText.h"

#include "support/Subprocess.h"
#include "support/TempFolder.h"

namespace zelvo::test
{
namespace
{
juce::String readPrepared (const juce::File& screenshot, juce::Rectangle<int> area, const std::vector<std::string>& preparation,
                           TempFolder& temp, const juce::String& name)
{
    const auto prepared = temp.file (name + ".png");
    const auto text = temp.file (name);

    // The crop geometry has the form WxH+X+Y: a 1360x860 window at 120,70 gives "1360x860+120+70".
    // +repage drops the crop offset so later steps see a plain image.
    std::vector<std::string> convert { "/usr/bin/convert", screenshot.getFullPathName().toStdString(), "-crop",
                                       std::to_string (area.getWidth()) + "x" + std::to_string (area.getHeight()) + "+"
                                           + std::to_string (area.getX()) + "+" + std::to_string (area.getY()),
                                       "+repage" };
    convert.insert (convert.end(), preparation.begin(), preparation.end());
    // After the caller's steps, every reading is doubled in size and contrast-stretched.
    for (const auto* option : { "-resize", "200%", "-normalize" })
        convert.push_back (option);
    convert.push_back (prepared.getFullPathName().toStdString());

    Subprocess preparing (convert);
    // If convert does not finish within a minute or exits with a nonzero code, the reading is
    // empty.
    if (preparing.waitForExit (60000) != std::optional<int> (0))
        return {};

    Subprocess reading ({ "/usr/bin/tesseract", prepared.getFullPathName().toStdString(), text.getFullPathName().toStdString(), "--psm", "3" },
                        { { "OMP_THREAD_LIMIT", "1" } });
    if (reading.waitForExit (120000) != std::optional<int> (0))
        return {};

    return text.withFileExtension ("txt").loadFileAsString();
}
} // namespace

juce::String readScreenText (const juce::File& screenshot, juce::Rectangle<int> area, bool darkTheme)
{
    TempFolder temp;
    // Grey keeps light text on the accent colour apart from it; one colour
    // channel keeps the accent-coloured titles apart from the background.
    const std::vector<std::string> grey { "-colorspace", "Gray" };
    // The dark theme reads the red channel and the light theme the green one.
    const std::vector<std::string> channel { "-channel", darkTheme ? "R" : "G", "-separate" };
    auto withNegation = [darkTheme] (std::vector<std::string> steps) {
        // In the dark theme, negation turns light text on a dark ground into dark text on a light
        // ground.
        if (darkTheme)
            steps.push_back ("-negate");
        return steps;
    };
    return readPrepared (screenshot, area, withNegation (channel), temp, "channel") + "\n"
           + readPrepared (screenshot, area, withNegation (grey), temp, "grey");
}
} // namespace zelvo::test
