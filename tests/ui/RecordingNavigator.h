#pragma once

#include "ui/Navigator.h"

#include <vector>

namespace zelvo::test
{
/** A navigator that remembers what it was asked for. */
struct RecordingNavigator : Navigator
{
    void navigate (const Route& route) override { routes.push_back (route); }
    void back() override {}
    void editTags (juce::int64) override {}
    void toggleMiniPlayer() override { ++miniPlayerSwitches; }

    std::vector<Route> routes;
    int miniPlayerSwitches = 0;
};
} // namespace zelvo::test
