#pragma once

#include "core/Settings.h"
#include "library/SettingsTable.h"

namespace zelvo
{
/** The settings store kept in a library database's settings table: what the
    player, and anything else that opens a library by itself, reads and
    writes its preferences through. */
class DatabaseSettings : private SettingsTable, public Settings
{
public:
    explicit DatabaseSettings (Database& database);

    /** Stores the changes that could not be stored when they were made. */
    using SettingsTable::storeKept;
};
} // namespace zelvo
