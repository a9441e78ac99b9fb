#include "app/tray/SystemTrayStatusItem.hpp"

#include "app/tray/TrayBadge.hpp"

#include <QPixmap>

namespace tarnwick::tray {

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent), base_(appIcon()) {
    addStatusMenuActions(menu_, *this);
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

} // namespace tarnwick::tray
