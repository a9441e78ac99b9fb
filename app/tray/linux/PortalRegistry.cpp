#include "app/tray/linux/PortalRegistry.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

namespace tarnwick::tray {

bool registerWithPortal(QDBusConnection bus, const QString& appId) {
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusConnectionInterface* names = bus.interface();
    if (!names) return false;
    // Only a portal the bus has or can start: a call to a missing name would wait for nothing.
    if (!names->isServiceRegistered(portal) &&
        !names->activatableServiceNames().value().contains(portal))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portal, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.host.portal.Registry"), QStringLiteral("Register"));
    call.setArguments({appId, QVariantMap()});
    // Before any other portal call, so it waits; older portals answer at once that they do
    // not know the interface.
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

} // namespace tarnwick::tray
