#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zelvo
{
class Library;

/** What the playlists page and a playlist's page both ask about a playlist,
    with the questions' words in one place. */
namespace PlaylistActions
{
/** Asks for a new name; renames unless the answer is blank. */
void rename (Library& library, juce::int64 id, const juce::String& currentName);

/** Asks before deleting; `onDeleted` runs after the deletion. */
void confirmDelete (Library& library, juce::int64 id, const juce::String& name, std::function<void()> onDeleted);

/** The confirmation's text: Delete "name"? and what happens to the songs. */
juce::String deleteMessage (const juce::String& name);
} // namespace PlaylistActions
} // namespace zelvo
