#pragma once

#include "library/DatabaseProblem.h"
#include "library/LibraryRecovery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zelvo
{
/** The message box that says what is wrong with the library database,
    titled with the problem's headline. When the file is damaged it offers
    what can be done about it: a new library (the damaged file kept aside),
    the newest backup when there is one, or going on as it is for now. */
class LibraryProblemDialog : public juce::AlertWindow
{
public:
    /** The values the buttons return. */
    enum Result
    {
        dismissed = 0,
        startNewLibrary = 1,
        restoreBackup = 2
    };

    /** newestBackup: when the newest backup was made, if there is one. */
    LibraryProblemDialog (const DatabaseProblem& problem, std::optional<juce::Time> newestBackup);

    /** What a button's result asks for; nothing for "Not now" or "OK". */
    static std::optional<LibraryRecovery::Choice> choiceFor (int result);

    /** The words of the box. */
    static juce::String explanation (const DatabaseProblem& problem, std::optional<juce::Time> newestBackup);

    /** The label of the button that restores that backup. */
    static juce::String restoreLabel (juce::Time backup);
};
} // namespace zelvo
