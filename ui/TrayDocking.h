#pragma once

#include <functional>
#include <memory>

struct _XDisplay;

namespace zelvo
{
/** The freedesktop system-tray protocol for one icon window: asks the
    running tray to dock it, and tells whether the tray really shows it.
    The icon window is never mapped by the program itself: a tray that
    cannot embed it would leave it floating on the desktop. The tray maps
    it when it takes it, so "shown" is "mapped, at a size one can click".
    Message thread only. */
class TrayDocking
{
public:
    /** Called when the icon window is mapped or unmapped by the tray. */
    explicit TrayDocking (std::function<void()> onChange);
    ~TrayDocking();

    TrayDocking (const TrayDocking&) = delete;
    TrayDocking& operator= (const TrayDocking&) = delete;

    /** Asks the tray running now to dock the icon window, with the size
        hints trays read when they take it. False when no tray runs. */
    bool request (unsigned long iconWindow, int size);

    /** True while a tray has the request and has not gone since. */
    bool isRequested() const;

    /** The tray shows the icon: mapped and at least `minimumSide` pixels
        wide and high. */
    bool isShown() const;

    static constexpr int minimumSide = 16;

    /** A tray that takes the icon into a window of its own shows it at that
        window's corner; the framework, which takes the icon for a window on
        the desktop, may move it by its screen position. Puts it back. */
    void keepInPlace();

private:
    /** Takes what the server sent about the icon; true when there was any. */
    bool drainEvents() const;
    bool takeEvents() const;
    void readEvents();

    // A connection of its own: its events are read only here, so none can
    // be taken off the socket by a round trip elsewhere and go unnoticed.
    ::_XDisplay* display = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    std::function<void()> changed;
    unsigned long icon = 0;
    unsigned long tray = 0;
    int watchedFd = -1;
};
} // namespace zelvo
