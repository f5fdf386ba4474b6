#include "ui/LibraryProblemNotice.h"

#include "library/LibraryBackups.h"
#include "ui/LibraryProblemDialog.h"
#include "ui/WindowTheme.h"

namespace zelvo
{
LibraryProblemNotice::LibraryProblemNotice (Player& p, std::function<void (LibraryRecovery::Choice)> choiceMade)
    : player (p), onChoice (std::move (choiceMade))
{
    player.addListener (this);

    // A problem found while the player was opening the library is shown once
    // the window it belongs to is on screen.
    if (const auto& known = player.libraryProblem())
        juce::MessageManager::callAsync ([this, flag = alive, problem = *known]
                                         {
                                             if (*flag)
                                                 show (problem);
                                         });
}

LibraryProblemNotice::~LibraryProblemNotice()
{
    *alive = false;
    player.removeListener (this);
    box.reset();
}

void LibraryProblemNotice::libraryProblemFound (const DatabaseProblem& problem)
{
    show (problem);
}

void LibraryProblemNotice::show (const DatabaseProblem& problem)
{
    if (shown)
        return;
    shown = true;

    const auto newest = LibraryBackups (player.files().backupsFolder).newest();
    box = std::make_unique<LibraryProblemDialog> (problem, LibraryBackups::timeOf (newest));
    box->enterModalState (true,
                          juce::ModalCallbackFunction::create ([this, flag = alive] (int result)
                                                               {
                                                                   if (*flag)
                                                                       closed (result);
                                                               }),
                          false);
    applyWindowTheme (*box);
}

void LibraryProblemNotice::closed (int result)
{
    box.reset();
    if (const auto choice = LibraryProblemDialog::choiceFor (result); choice && onChoice != nullptr)
        onChoice (*choice);
}
} // namespace zelvo
