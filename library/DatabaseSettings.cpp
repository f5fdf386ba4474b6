#include "library/DatabaseSettings.h"

namespace zelvo
{
// The table is a base listed before the store, so it exists before the
// store loads from it.
DatabaseSettings::DatabaseSettings (Database& database)
    : SettingsTable (database), Settings (static_cast<SettingsTable&> (*this))
{
}
} // namespace zelvo
