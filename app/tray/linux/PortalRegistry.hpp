#pragma once

#include <QDBusConnection>
#include <QString>

namespace tarnwick::tray {

// Tells the desktop portal our app id (org.freedesktop.host.portal.Registry), which newer
// portals need before they tie a session to a program that is not sandboxed. Where the portal
// is not on the bus or does not offer it, nothing happens. Whether it was registered.
bool registerWithPortal(QDBusConnection bus, const QString& appId);

} // namespace tarnwick::tray
