#pragma once

#include "library/DatabaseProblem.h"
#include "library/LibraryRecovery.h"
#include "library/WriteTrouble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace zelvo
{
/** The message box that says what is wrong with the library database,
    titled with the problem's headline. When the file is damaged it offers
    what can be done about it: a new library (the damaged file kept aside),
    the newest backup when there is one, or going on as it is for now.

    The same box, with only "OK", says that changes are not reaching the
    library for now (a full disk, a file that cannot be written): what is
    kept meanwhile, what is not, and what to do. */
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

    /** dataFolder: where the library lives, named in the advice. */
    LibraryProblemDialog (const WriteTrouble& trouble, const juce::File& dataFolder);

    /** What a button's result asks for; nothing for "Not now" or "OK". */
    static std::optional<LibraryRecovery::Choice> choiceFor (int result);

    /** The words of the box. */
    static juce::String explanation (const DatabaseProblem& problem, std::optional<juce::Time> newestBackup);

    /** The words of the box about changes that are not being saved. */
    static juce::String explanation (const WriteTrouble& trouble, const juce::File& dataFolder);

    /** The title of that box. */
    static juce::String writeTroubleTitle();

    /** The label of the button that restores that backup. */
    static juce::String restoreLabel (juce::Time backup);
};
} // namespace zelvo
