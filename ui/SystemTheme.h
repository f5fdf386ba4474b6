#pragma once

#include <memory>
#include <optional>

namespace sdbus
{
class IConnection;
class IProxy;
} // namespace sdbus

namespace zelvo
{
/** Asks the desktop whether applications should look dark: the freedesktop
    settings portal's colour scheme first; without a portal, a GTK_THEME
    whose variant is ":dark"; otherwise light. Keeps its bus connection
    between calls. Message thread only. */
class SystemTheme
{
public:
    SystemTheme();
    ~SystemTheme();

    SystemTheme (const SystemTheme&) = delete;
    SystemTheme& operator= (const SystemTheme&) = delete;

    bool prefersDark();

    /** The portal's "color-scheme" value (0 no preference, 1 dark, 2 light),
        or nothing when no portal answers. */
    std::optional<unsigned> readPortalColourScheme();

    /** True when GTK_THEME names a dark variant ("Adwaita:dark"). */
    static bool gtkThemeIsDark();

private:
    bool connect();
    void disconnect();

    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IProxy> portal;
};
} // namespace zelvo
