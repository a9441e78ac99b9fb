#include "app/tray/SystemTrayStatusItem.hpp"

#include "app/tray/TrayBadge.hpp"

#include <QPixmap>

namespace tarnwick::tray {

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent), base_(appIcon()) {
    menu_.setObjectName("statusMenu");
    menu_.setAccessibleName("Tarnwick");
    QAction* open = menu_.addAction("Open Tarnwick");
    open->setObjectName("openAction");
    QAction* settings = menu_.addAction("Settings...");
    settings->setObjectName("settingsAction");
    QAction* quit = menu_.addAction("Quit");
    quit->setObjectName("quitAction");
    connect(open, &QAction::triggered, this, &StatusItem::openRequested);
    connect(settings, &QAction::triggered, this, &StatusItem::settingsRequested);
    connect(quit, &QAction::triggered, this, &StatusItem::quitRequested);

    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, &StatusItem::activated);
    setCount(0);
}

std::optional<QRect> SystemTrayStatusItem::geometry() const {
    const QRect rect = icon_.geometry();
    if (rect.isEmpty()) return std::nullopt;
    return rect;
}

void SystemTrayStatusItem::setCount(qsizetype count) {
    icon_.setIcon(QIcon(QPixmap::fromImage(badgeImage(base_, count))));
    icon_.setToolTip(trayToolTip(count));
}

void SystemTrayStatusItem::setVisible(bool visible) {
    icon_.setVisible(visible);
}

void SystemTrayStatusItem::showMessage(const QString& text) {
    icon_.showMessage(QStringLiteral("Tarnwick"), text, QSystemTrayIcon::Warning);
}

} // namespace tarnwick::tray
