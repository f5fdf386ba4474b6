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
    else if (const auto& failing = player.libraryWriteTrouble())
        juce::MessageManager::callAsync ([this, flag = alive, trouble = *failing]
                                         {
                                             if (*flag)
                                                 show (trouble);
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

void LibraryProblemNotice::libraryWritesChanged (const std::optional<WriteTrouble>& trouble)
{
    if (trouble)
        show (*trouble);
}

void LibraryProblemNotice::show (const DatabaseProblem& problem)
{
    if (shown)
        return;
    shown = true;

    // The problem says more than a box about writes that failed before it.
    box.reset();
    const auto newest = LibraryBackups (player.files().backupsFolder).newest();
    box = std::make_unique<LibraryProblemDialog> (problem, LibraryBackups::timeOf (newest));
    open();
}

void LibraryProblemNotice::show (const WriteTrouble& trouble)
{
    // Once a run: after that the status line says it whenever it happens again.
    if (writeTroubleShown || shown || box != nullptr)
        return;
    writeTroubleShown = true;

    box = std::make_unique<LibraryProblemDialog> (trouble, player.files().database.getParentDirectory());
    open();
}

void LibraryProblemNotice::open()
{
    // A box that gives way to another one (a problem found while the one
    // about writes is up) is closed too; only the box on screen counts.
    box->enterModalState (true,
                          juce::ModalCallbackFunction::create ([this, flag = alive, number = ++opened] (int result)
                                                               {
                                                                   if (*flag && number == opened)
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
