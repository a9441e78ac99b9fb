#pragma once

#include "state/Notifier.hpp"

#include <QDBusConnection>
#include <QObject>

#include <map>
#include <string>

namespace tarnwick::tray {

// org.freedesktop.Notifications on the session bus. A server's next notification replaces
// its last one (replaces_id); the calls never wait, and a bus without the service simply
// answers each with an error, which is dropped.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT

public:
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);

    void show(const Notification& notification) override;
    void setActionHandler(ActionHandler handler) override { handler_ = std::move(handler); }

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    ActionHandler handler_;
    std::map<std::string, uint> ids_; // server -> its notification on screen
};

} // namespace tarnwick::tray
