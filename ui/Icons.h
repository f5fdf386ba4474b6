#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelvo
{
/** Code points of the icon font's glyphs, named after the glyphs. */
namespace Icons
{
constexpr int home = 0xE88A;
constexpr int search = 0xE8B6;
constexpr int musicNote = 0xE405;
constexpr int queueMusic = 0xE03D;
constexpr int people = 0xE7FB;
constexpr int person = 0xE7FD;
constexpr int album = 0xE019;
constexpr int playlistPlay = 0xE05F;
constexpr int lyrics = 0xEC0B;
constexpr int equalizer = 0xE01D;
constexpr int fileDownload = 0xE2C4;
constexpr int settings = 0xE8B8;
constexpr int playArrow = 0xE037;
constexpr int pause = 0xE034;
constexpr int skipPrevious = 0xE045;
constexpr int skipNext = 0xE044;
constexpr int shuffle = 0xE043;
constexpr int repeat = 0xE040;
constexpr int repeatOne = 0xE041;
constexpr int favoriteBorder = 0xE87E;
constexpr int favorite = 0xE87D;
constexpr int history = 0xE889;
constexpr int pictureInPictureAlt = 0xE911;
constexpr int openInFull = 0xF1CE;
constexpr int volumeUp = 0xE050;
constexpr int volumeDown = 0xE04D;
constexpr int volumeOff = 0xE04F;
constexpr int speed = 0xE9E4;
constexpr int lock = 0xE897;
constexpr int lockOpen = 0xE898;
constexpr int arrowBack = 0xE5C4;
constexpr int moreHoriz = 0xEAE1;
constexpr int arrowUpward = 0xE5D8;
constexpr int arrowDownward = 0xE5DB;
constexpr int unfoldMore = 0xE5D7;
constexpr int graphicEq = 0xE1B8;
constexpr int add = 0xE145;
constexpr int fileUpload = 0xE2C6;
constexpr int playlistAdd = 0xE03B;
constexpr int deleteBin = 0xE872; // the glyph named "delete"
constexpr int close = 0xE5CD;
constexpr int image = 0xE3F4;
constexpr int check = 0xE5CA;
constexpr int edit = 0xE3C9;
constexpr int folder = 0xE2C7;
constexpr int refresh = 0xE5D5;
constexpr int restartAlt = 0xF053;
constexpr int openInNew = 0xE89E;
constexpr int eject = 0xE8FB;
constexpr int stop = 0xE047;
} // namespace Icons

/** Draws one icon glyph at the height of the box's smaller side, centred on
    the box, in the given colour. Needs the Theme. */
void drawIcon (juce::Graphics& g, int codePoint, juce::Rectangle<float> box, juce::Colour colour);
} // namespace zelvo
