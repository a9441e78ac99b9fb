#pragma once

namespace tarnwick::tray {

// Watches the pointer's clicks in other programs' windows while the panel is open, so that a
// click elsewhere closes it while the panel may lose the focus to what it opened itself.
class ClickMonitor {
public:
    virtual ~ClickMonitor() = default;

    // Starts watching (again); false when the desktop gives no such view of clicks.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace tarnwick::tray
