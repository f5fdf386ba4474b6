#pragma once

namespace zelvo
{
/** The orders a song list can be shown in. The numbers are stored in the
    settings, so they never change. */
enum class SongSort : int
{
    titleAscending = 0,
    titleDescending = 1,
    artistAscending = 2,
    artistDescending = 3,
    albumAscending = 4,
    albumDescending = 5,
    bpmAscending = 6,
    bpmDescending = 7,
    keyAscending = 8,
    keyDescending = 9,
    durationAscending = 10,
    durationDescending = 11,
    newestFirst = 12,
    oldestFirst = 13,
    mostPlayed = 14,
    leastPlayed = 15,
    yearDescending = 16,
    yearAscending = 17,
    bitrateAscending = 18,
    bitrateDescending = 19
};

constexpr int songSortCount = 20;
} // namespace zelvo
