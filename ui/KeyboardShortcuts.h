#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zelvo
{
/** What a key pressed in the main window does. */
enum class ShortcutAction
{
    none, // not ours: the key goes on to whoever else wants it
    togglePlay,
    previous,
    next,
    volumeUp,
    volumeDown,
    showEqualiser,
    showSearch,
    showLyrics,
    quit,
    toggleMute,
    toggleMiniPlayer,
    toggleShuffle,
    cycleRepeat,
    back,
    seekForward,
    seekBackward,
};

/** The main window's keyboard rules. While a text editor has the focus, the
    keys it needs for typing and moving the caret (Space, the arrows) stay
    with it; Ctrl and Alt combinations work everywhere. */
ShortcutAction shortcutFor (const juce::KeyPress& key, bool textEditorHasFocus);
} // namespace zelvo
