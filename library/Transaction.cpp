#include "library/Transaction.h"

#include "library/Database.h"

#include <sqlite3.h>

namespace zelvo
{
Transaction::~Transaction()
{
    // Nothing to undo when the transaction never began or already ended;
    // a ROLLBACK then would only fail.
    if (committed || db.handle() == nullptr || sqlite3_get_autocommit (db.handle()) != 0)
        return;

    try
    {
        db.exec ("ROLLBACK");
    }
    catch (...)
    {
    }
}

bool Transaction::begin()
{
    return db.exec ("BEGIN IMMEDIATE");
}

bool Transaction::commit()
{
    committed = db.exec ("COMMIT");
    return committed;
}
} // namespace zelvo
