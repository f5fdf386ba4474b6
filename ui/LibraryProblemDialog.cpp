/*
 * Builds the warning box for trouble with the library database, and its wording. A DatabaseProblem
 * that isDamage() does not report as damage gets an OK box and a text for its kind. Damage gets
 * buttons whose Result values choiceFor maps to a LibraryRecovery choice, with a restore button
 * only when a backup time is given. A WriteTrouble gets an OK box explaining what is kept while
 * writes fail and where the data folder is.
 */
#include "ui/LibraryProblemDialog.h"

namespace zelvo
{
namespace
{
using Kind = DatabaseProblem::Kind;

juce::String saying (const DatabaseProblem& problem)
{
    // An empty detail adds nothing; otherwise SQLite's own words follow in parentheses.
    return problem.detail.isNotEmpty() ? " (SQLite says: " + problem.detail + ")" : juce::String();
}

juce::String whenMade (juce::Time time)
{
    // Date and time to the minute, on a 24-hour clock, with no seconds.
    return time.toString (true, true, false, true);
}
} // namespace

LibraryProblemDialog::LibraryProblemDialog (const DatabaseProblem& problem, std::optional<juce::Time> newestBackup)
    : juce::AlertWindow (problem.headline(), explanation (problem, newestBackup), juce::MessageBoxIconType::WarningIcon)
{
    const juce::KeyPress escape (juce::KeyPress::escapeKey);

    if (! problem.isDamage())
    {
        // Return and Escape both dismiss, since there is nothing to choose.
        addButton ("OK", dismissed, juce::KeyPress (juce::KeyPress::returnKey), escape);
        return;
    }

    // The two recovery buttons get no key, so only a click picks them; Escape maps to "Not now".
    addButton ("Start a new library", startNewLibrary);
    if (newestBackup)
        addButton (restoreLabel (*newestBackup), restoreBackup);
    addButton ("Not now", dismissed, escape);
}

LibraryProblemDialog::LibraryProblemDialog (const WriteTrouble& trouble, const juce::File& dataFolder)
    : juce::AlertWindow (writeTroubleTitle(), explanation (trouble, dataFolder), juce::MessageBoxIconType::WarningIcon)
{
    addButton ("OK", dismissed, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
}

juce::String LibraryProblemDialog::writeTroubleTitle()
{
    return "Changes aren't being saved";
}

juce::String LibraryProblemDialog::explanation (const WriteTrouble& trouble, const juce::File& dataFolder)
{
    // The detail, when present, goes in parentheses before the closing full stop.
    return trouble.statusLine() + (trouble.detail.isNotEmpty() ? " (SQLite says: " + trouble.detail + ")." : juce::String ("."))
           + "\n\nZELVO keeps your favourites, plays, playlist changes and settings while it runs and saves them "
             "as soon as it can; songs found by a scan meanwhile are saved by the next scan.\n\n"
           + trouble.remedy() + " The data folder is " + dataFolder.getFullPathName()
           + ". Keep ZELVO open until the status line no longer says that changes are not being saved: "
             "what is still waiting when ZELVO closes is lost.";
}

juce::String LibraryProblemDialog::restoreLabel (juce::Time backup)
{
    return "Restore the backup of " + whenMade (backup);
}

std::optional<LibraryRecovery::Choice> LibraryProblemDialog::choiceFor (int result)
{
    // dismissed and any other value give no choice, so the caller does nothing.
    switch (result)
    {
        case startNewLibrary: return LibraryRecovery::Choice::startNewLibrary;
        case restoreBackup:   return LibraryRecovery::Choice::restoreBackup;
        default:              return std::nullopt;
    }
}

juce::String LibraryProblemDialog::explanation (const DatabaseProblem& problem, std::optional<juce::Time> newestBackup)
{
    switch (problem.kind)
    {
        // Each kind that is not damage returns its own text; notADatabase and damaged fall through
        // to the shared damage text below.
        case Kind::newerVersion:
            return "The library file was last changed by a newer version of ZELVO" + saying (problem)
                   + ". This version leaves it exactly as it is and saves nothing to it; "
                     "use the newer version of ZELVO with it.";

        case Kind::upgradeFailed:
            return "ZELVO couldn't bring its library file up to date" + saying (problem)
                   + ". The file is left at its old version and nothing is saved to it; "
                     "ZELVO tries again at the next start.";

        case Kind::unreadable:
            return "ZELVO couldn't open its library file" + saying (problem)
                   + ". The file is left as it is and nothing is saved this time. "
                     "Check that the data folder can be read and written, then start ZELVO again.";

        case Kind::notADatabase:
        case Kind::damaged:
            break;
    }

    auto text = "ZELVO found damage in its library file" + saying (problem)
                + ". The file is left exactly as it is, and nothing more is saved to it.\n\n"
                  "Start a new library: the damaged file is kept in the data folder under a dated name "
                  "(library-damaged-...db), and ZELVO begins again with an empty library; "
                  "add your music folders to it again.\n";
    // The restore paragraph appears exactly when the constructor adds the restore button, so the
    // text and the buttons match.
    if (newestBackup)
        text << "Restore the backup of " << whenMade (*newestBackup)
             << ": the damaged file is kept the same way, and the library goes back to how it was then.\n";
    text << "Not now: go on with the library as it is; changes are not saved.";
    return text;
}
} // namespace zelvo
