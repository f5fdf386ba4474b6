/*
 * Computes the wording the settings page shows about the library: how many songs have been
 * analysed, and the About block with the library's song, album and artist counts and the folder
 * holding its database.
 */
#include "ui/LibraryFigures.h"

#include "playback/Player.h"
#include "ui/CountText.h"

namespace zelvo
{
LibraryFigures LibraryFigures::of (Player& player)
{
    auto& library = player.library();
    const auto& songs = library.allSongs();
    size_t analysed = 0;
    // A song counts as analysed when it has a positive BPM or any key root. For example, 3 such
    // songs among 10 give "3 of 10 songs analysed".
    for (const auto& song : songs)
        if (song.bpm > 0.0 || song.keyRoot.isNotEmpty())
            ++analysed;

    LibraryFigures figures;
    // The size_t counts are converted to int64 so juce::String can format them.
    figures.analysisLine = "BPM and key: " + juce::String ((juce::int64) analysed) + " of " + juce::String ((juce::int64) songs.size())
                           + " songs analysed";
    figures.aboutText = juce::String ("Built with JUCE, TagLib, SQLite, mpg123, FFmpeg and Rubber Band. Lyrics from LRCLIB. "
                                      "Covers from Deezer and iTunes.\n")
                        + "Fonts: Poppins (SIL Open Font License 1.1), Material Icons (Apache License 2.0).\n"
                        + "Library: "
                        + joinSubtitle ({ countText ((int) songs.size(), "song"), countText ((int) library.albums().size(), "album"),
                                          countText ((int) library.artists().size(), "artist") })
                        + "\n"
                        + "Library data: " + player.files().database.getParentDirectory().getFullPathName();
    return figures;
}
} // namespace zelvo
