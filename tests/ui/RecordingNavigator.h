#pragma once

#include "ui/Navigator.h"

#include <set>
#include <vector>

namespace zelvo::test
{
/** A navigator that remembers what it was asked for. Pages named in
    `missing` count as not built yet, and so does the tag editor unless
    `tagEditorBuilt` says otherwise. */
struct RecordingNavigator : Navigator
{
    void navigate (const Route& route) override { routes.push_back (route); }
    void back() override { ++backs; }
    void editTags (juce::int64 id) override { editedTags.push_back (id); }
    void toggleMiniPlayer() override { ++miniPlayerSwitches; }
    void editTagsOfSongs (const std::vector<juce::int64>& ids) override { editedTagGroups.push_back (ids); }
    bool canShow (PageId page) const override { return missing.count (page) == 0; }
    bool canEditTags() const override { return tagEditorBuilt; }

    std::vector<Route> routes;
    std::vector<juce::int64> editedTags;
    std::vector<std::vector<juce::int64>> editedTagGroups;
    int backs = 0;
    int miniPlayerSwitches = 0;
    std::set<PageId> missing;
    bool tagEditorBuilt = false;
};
} // namespace zelvo::test
