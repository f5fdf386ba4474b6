#pragma once

#include "ui/Navigator.h"

#include <set>
#include <vector>

namespace zelvo::test
{
/** A navigator that remembers what it was asked for. Pages named in
    `missing` count as not built yet. */
struct RecordingNavigator : Navigator
{
    void navigate (const Route& route) override { routes.push_back (route); }
    void back() override { ++backs; }
    void editTags (juce::int64 id) override { editedTags.push_back (id); }
    void toggleMiniPlayer() override { ++miniPlayerSwitches; }
    bool canShow (PageId page) const override { return missing.count (page) == 0; }

    std::vector<Route> routes;
    std::vector<juce::int64> editedTags;
    int backs = 0;
    int miniPlayerSwitches = 0;
    std::set<PageId> missing;
};
} // namespace zelvo::test
