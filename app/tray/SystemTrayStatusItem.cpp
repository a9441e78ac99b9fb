/*
 * Shows the status item through a QSystemTrayIcon, forwarding its activation and its menu's
 * choices as StatusItem signals.
 */
#include "app/tray/SystemTrayStatusItem.hpp"

#include "app/tray/TrayBadge.hpp"

namespace tarnwick::tray {

SystemTrayStatusItem::SystemTrayStatusItem(QObject* parent) : StatusItem(parent), base_(appIcon()) {
    addStatusMenuActions(menu_, *this);
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, &StatusItem::activated);
    // Gives the icon a picture and tooltip before it is shown; at 0 the badge text is empty, so
    // base_ appears plain.
    setCount(0, false);
}

std::optional<QRect> SystemTrayStatusItem::geometry() const {
    const QRect rect = icon_.geometry();
    if (rect.isEmpty()) return std::nullopt;
    return rect;
}

void SystemTrayStatusItem::setCount(qsizetype count, bool allPorts) {
    // Drawn from the untouched base_, so a new badge never lands on an old one.
    icon_.setIcon(badgeIcon(base_, count));
    icon_.setToolTip(trayToolTip(count, allPorts));
}

void SystemTrayStatusItem::setVisible(bool visible) {
    icon_.setVisible(visible);
}

void SystemTrayStatusItem::showMessage(const QString& text) {
    icon_.showMessage(QStringLiteral("Tarnwick"), text, QSystemTrayIcon::Warning);
}

} // namespace tarnwick::tray
