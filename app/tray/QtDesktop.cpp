#include "app/tray/QtDesktop.hpp"

#include "app/tray/QtGeometry.hpp"
#include "app/tray/linux/HostedStatusItem.hpp"
#include "app/tray/linux/X11ClickMonitor.hpp"
#include "app/tray/linux/X11Compositing.hpp"
#include "app/tray/linux/X11WindowState.hpp"
#include "base/Environment.hpp"
#include "ui/menu/MenuWindowChrome.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tarnwick::tray {

std::unique_ptr<StatusItem> QtDesktop::makeStatusItem() {
    auto item = std::make_unique<HostedStatusItem>();
    item_ = item.get();
    return item;
}

// Not QSystemTrayIcon::isSystemTrayAvailable(): Qt would settle for good, on its first
// answer, whether StatusNotifier hosts exist.
bool QtDesktop::isTrayAvailable() const {
    return item_ && item_->isHostAvailable();
}

bool QtDesktop::isTrayExpected() const {
    return item_ && item_->isTrayExpected();
}

std::vector<Screen> QtDesktop::screens() const {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary goes in first because screenAt falls back to the front of the list; the loop
    // below skips it so that it is not listed twice.
    if (primary)
        result.push_back(
            {toPlacement(primary->geometry()), toPlacement(primary->availableGeometry())});
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            result.push_back(
                {toPlacement(screen->geometry()), toPlacement(screen->availableGeometry())});
    return result;
}

Point QtDesktop::pointer() const {
    return toPlacement(QCursor::pos());
}

// Translucent only where what shows through is blurred (KWin), so the text stays readable;
// Wayland compositors blend, but Qt asks none of them for a blur.
bool QtDesktop::isCompositing() const {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11CompositorRunning(x11->connection(), qgetenv("DISPLAY").toStdString()) &&
               x11BlurAvailable(x11->connection());
    return false;
}

// With the blur behind it, where KWin blurs, which it reads from the window as it maps it.
void QtDesktop::keepOutOfTaskbar(QWindow& window) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        x11SkipTaskbar(x11->connection(), uint32_t(window.winId()));
        x11BlurBehind(x11->connection(), uint32_t(window.winId()), window.width(), window.height(),
                      int(ui::MenuWindowChrome::cornerRadius));
    }
}

std::unique_ptr<ClickMonitor> QtDesktop::makeClickMonitor(std::function<void()> onClick) {
    // Through XWayland the X server sees only the clicks that go to X clients, never those on
    // the desktop's own windows: there the lost focus is the better sign.
    if (environmentHas("WAYLAND_DISPLAY")) return nullptr;
    return X11ClickMonitor::forApplication(std::move(onClick));
}

} // namespace tarnwick::tray
