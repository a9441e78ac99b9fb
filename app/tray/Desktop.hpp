#pragma once

#include "app/tray/ClickMonitor.hpp"
#include "app/tray/PanelPlacement.hpp"
#include "app/tray/StatusItem.hpp"

#include <QWindow>

#include <functional>
#include <memory>
#include <vector>

namespace tarnwick::tray {

// What the delegate asks of the desktop, so tests can drive it offscreen with a fake tray
// and screens given as rectangles.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual std::unique_ptr<StatusItem> makeStatusItem() = 0;
    // Whether a tray host is there to show the icon.
    virtual bool isTrayAvailable() const = 0;
    // Whether a tray host may yet come (a StatusNotifier watcher runs without one), so that a
    // program started by hand waits for it rather than standing as a window at once.
    virtual bool isTrayExpected() const = 0;
    // In placement coordinates (y up), the primary screen first.
    virtual std::vector<Screen> screens() const = 0;
    virtual Point pointer() const = 0;
    // Whether a compositor blends windows, so a translucent panel looks translucent.
    virtual bool isCompositing() const = 0;
    // Keeps a window that is about to be shown out of the taskbar and the pager, and asks for
    // the blur behind it where the window manager blurs.
    virtual void keepOutOfTaskbar(QWindow& window) = 0;
    // A watch on clicks in other programs' windows that calls `onClick` on the main thread;
    // none where the desktop gives no such view (then the panel closes when it loses the
    // focus instead).
    virtual std::unique_ptr<ClickMonitor> makeClickMonitor(std::function<void()> onClick) = 0;
};

} // namespace tarnwick::tray
