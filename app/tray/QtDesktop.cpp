#include "app/tray/QtDesktop.hpp"

#include "app/tray/QtGeometry.hpp"
#include "app/tray/SystemTrayStatusItem.hpp"
#include "app/tray/linux/X11ClickMonitor.hpp"
#include "app/tray/linux/X11Compositing.hpp"
#include "app/tray/linux/X11WindowState.hpp"
#include "base/Environment.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tarnwick::tray {

std::unique_ptr<StatusItem> QtDesktop::makeStatusItem() {
    return std::make_unique<SystemTrayStatusItem>();
}

bool QtDesktop::isTrayAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::vector<Screen> QtDesktop::screens() const {
    std::vector<Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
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

bool QtDesktop::isCompositing() const {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11CompositorRunning(x11->connection(), qgetenv("DISPLAY").toStdString());
    // Wayland compositors always blend; the offscreen platform has nothing to blend with.
    return QGuiApplication::platformName().startsWith("wayland");
}

void QtDesktop::keepOutOfTaskbar(QWindow& window) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        x11SkipTaskbar(x11->connection(), uint32_t(window.winId()));
}

std::unique_ptr<ClickMonitor> QtDesktop::makeClickMonitor(std::function<void()> onClick) {
    // Through XWayland the X server sees only the clicks that go to X clients, never those on
    // the desktop's own windows: there the lost focus is the better sign.
    if (environmentHas("WAYLAND_DISPLAY")) return nullptr;
    return X11ClickMonitor::forApplication(std::move(onClick));
}

} // namespace tarnwick::tray
