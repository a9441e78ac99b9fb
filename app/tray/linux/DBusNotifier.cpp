/*
 * Sends notifications to the desktop's D-Bus service and passes invoked actions to the handler.
 * ids_ links a server to the id the service returned for its notification: show() sends it back to
 * replace that notification, actionInvoked() finds the server by it, and notificationClosed()
 * forgets it.
 */
#include "app/tray/linux/DBusNotifier.hpp"

#include "app/tray/AppId.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tarnwick::tray {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // Bound by name at run time, so the slot's name and argument types must stay in step with the
    // string here.
    bus_.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void DBusNotifier::show(const Notification& notification) {
    if (!bus_.isConnected()) return;
    QStringList actions;
    // One flat list, id then label: two actions make four strings.
    for (const auto& [id, label] : notification.actions)
        actions << QString::fromStdString(id) << QString::fromStdString(label);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    const auto known = ids_.find(notification.server);
    // Zero asks the service for a new notification.
    const uint replaces = known != ids_.end() ? known->second : 0;

    auto call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << QStringLiteral("Tarnwick") << replaces << QString::fromLatin1(kIconName)
         << QString::fromStdString(notification.summary)
         << QString::fromStdString(notification.body) << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The reply comes after show() has returned, so the lambda keeps its own copy of the server.
    // An error reply leaves ids_ unchanged.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, server = notification.server](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isValid()) ids_[server] = reply.value();
            });
}

void DBusNotifier::actionInvoked(uint id, const QString& action) {
    // An id not found here, such as one from another program's notification, is ignored.
    for (const auto& [server, shown] : ids_)
        if (shown == id) {
            if (handler_) handler_(server, action.toStdString());
            return;
        }
}

void DBusNotifier::notificationClosed(uint id, uint) {
    // A closed notification is not replaced: the next one is new.
    std::erase_if(ids_, [id](const auto& entry) { return entry.second == id; });
}

} // namespace tarnwick::tray
