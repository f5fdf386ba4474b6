#pragma once

namespace zelvo
{
/** True when a system tray (a freedesktop tray manager) runs on the screen,
    so that a tray icon has somewhere to dock. Without one, an icon window
    would float on the desktop by itself. */
bool systemTrayAvailable();
} // namespace zelvo
