#include "ui/SystemTheme.h"

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace zelvo
{
namespace
{
const char* const portalService = "org.freedesktop.portal.Desktop";
const char* const portalPath = "/org/freedesktop/portal/desktop";
const char* const settingsInterface = "org.freedesktop.portal.Settings";

// The message thread waits for the answer, so a portal that hangs must not
// hold it for long.
constexpr auto replyTimeout = std::chrono::milliseconds (500);

// Errors that say "no portal here" rather than "the connection is broken".
bool meansNoPortal (const sdbus::Error& error)
{
    const auto& name = error.getName();
    return name == "org.freedesktop.DBus.Error.ServiceUnknown"
           || name == "org.freedesktop.DBus.Error.NameHasNoOwner"
           || name == "org.freedesktop.DBus.Error.UnknownMethod"
           || name == "org.freedesktop.DBus.Error.UnknownObject"
           || name == "org.freedesktop.DBus.Error.UnknownInterface"
           || name == "org.freedesktop.portal.Error.NotFound";
}

// Read() wraps the value in one variant more than the setting itself; newer
// portals and some stand-ins don't. Unwrap until the number appears.
std::optional<unsigned> numberIn (sdbus::Variant value)
{
    for (int depth = 0; depth < 3; ++depth)
    {
        if (value.containsValueOfType<uint32_t>())
            return value.get<uint32_t>();
        if (value.containsValueOfType<int32_t>())
        {
            const auto n = value.get<int32_t>();
            return n >= 0 ? std::optional<unsigned> ((unsigned) n) : std::nullopt;
        }
        if (! value.containsValueOfType<sdbus::Variant>())
            return std::nullopt;
        value = value.get<sdbus::Variant>();
    }
    return std::nullopt;
}
} // namespace

SystemTheme::SystemTheme() = default;

SystemTheme::~SystemTheme()
{
    disconnect();
}

bool SystemTheme::prefersDark()
{
    if (const auto scheme = readPortalColourScheme())
        return *scheme == 1;

    return gtkThemeIsDark();
}

bool SystemTheme::gtkThemeIsDark()
{
    const char* value = std::getenv ("GTK_THEME");
    if (value == nullptr)
        return false;

    const auto length = std::strlen (value);
    const char suffix[] = ":dark";
    const auto suffixLength = sizeof (suffix) - 1;
    return length >= suffixLength && std::strcmp (value + length - suffixLength, suffix) == 0;
}

std::optional<unsigned> SystemTheme::readPortalColourScheme()
{
    if (! connect())
        return std::nullopt;

    try
    {
        sdbus::Variant value;
        portal->callMethod ("Read")
            .onInterface (settingsInterface)
            .withArguments (std::string ("org.freedesktop.appearance"), std::string ("color-scheme"))
            .withTimeout (replyTimeout)
            .storeResultsTo (value);
        return numberIn (value);
    }
    catch (const sdbus::Error& error)
    {
        // A broken or restarted bus is opened again on the next call.
        if (! meansNoPortal (error))
            disconnect();
    }
    catch (...)
    {
        disconnect();
    }
    return std::nullopt;
}

bool SystemTheme::connect()
{
    if (portal != nullptr)
        return true;

    try
    {
        connection = sdbus::createSessionBusConnection();
        portal = sdbus::createProxy (*connection, portalService, portalPath);
        return true;
    }
    catch (...)
    {
        disconnect();
        return false;
    }
}

void SystemTheme::disconnect()
{
    portal.reset();
    connection.reset();
}
} // namespace zelvo
