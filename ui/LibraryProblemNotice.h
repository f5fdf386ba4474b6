#pragma once

#include "library/LibraryRecovery.h"
#include "playback/Player.h"

#include <functional>
#include <memory>

namespace zelvo
{
class LibraryProblemDialog;

/** Tells the user, once, in a message box, that the library database has a
    problem: the one found at start, shown just after the main window has
    appeared, or one found later. The box is modal to the program but nothing
    waits for it. What the user chooses there goes to onChoice; acting on it
    is up to the owner. Also once, in the same kind of box, the first time
    changes stop reaching the library (a full disk, a file that cannot be
    written); later times the status line alone says so. Message thread only. */
class LibraryProblemNotice : private Player::Listener
{
public:
    LibraryProblemNotice (Player& player, std::function<void (LibraryRecovery::Choice)> onChoice);
    ~LibraryProblemNotice() override;

    /** The box while it is on screen, or null. */
    LibraryProblemDialog* dialog() const noexcept { return box.get(); }

private:
    void libraryProblemFound (const DatabaseProblem& problem) override;
    void libraryWritesChanged (const std::optional<WriteTrouble>& trouble) override;
    void show (const DatabaseProblem& problem);
    void show (const WriteTrouble& trouble);
    void open();
    void closed (int result);

    Player& player;
    const std::function<void (LibraryRecovery::Choice)> onChoice;
    std::unique_ptr<LibraryProblemDialog> box;
    bool shown = false;
    bool writeTroubleShown = false;
    int opened = 0; // boxes put on screen so far
    const std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (LibraryProblemNotice)
};
} // namespace zelvo
