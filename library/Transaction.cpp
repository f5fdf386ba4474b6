#include "library/Transaction.h"

#include "library/Database.h"

namespace zelvo
{
Transaction::~Transaction()
{
    if (committed)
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
