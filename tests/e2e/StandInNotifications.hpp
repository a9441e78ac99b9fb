/*
 * Answers Notify and GetCapabilities calls on one D-Bus object path and keeps what Notify carried
 * for the test to read. start() has to succeed first, as it puts the object and the service name
 * on the bus. A test then takes an id from shownList and hands it to invokeAction() or close(),
 * which send the matching signal and leave the list as it is.
 */
#pragma once

// The desktop's notification service as a stand-in on a test's bus: it records every Notify
// and can say that the user chose an action or closed a notification.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tarnwick::testing {

struct ShownNotification {
    QString appName;
    uint replaces = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    uint id = 0; // what the service answered
};

class StandInNotifications : public QDBusVirtualObject {
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    explicit StandInNotifications(QDBusConnection bus) : bus_(std::move(bus)) {}

    bool start() {
        // The object goes first, so a client that sees the name appear finds the path already
        // served.
        return bus_.registerVirtualObject(kPath, this) && bus_.registerService(kService);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const auto args = message.arguments();
        if (message.member() == "GetCapabilities") {
            connection.send(message.createReply(QStringList{"actions", "body"}));
            return true;
        }
        // The eighth argument, the expiry timeout, has to be there but is not kept.
        if (message.member() != "Notify" || args.size() != 8) return false;
        ShownNotification shown{args[0].toString(),
                                args[1].toUInt(),
                                args[2].toString(),
                                args[3].toString(),
                                args[4].toString(),
                                args[5].toStringList(),
                                qdbus_cast<QVariantMap>(args[6]),
                                0};
        // Two new notifications get 1 and 2; one that replaces 1 is answered 1 again and leaves
        // lastId_ at 2.
        shown.id = shown.replaces != 0 ? shown.replaces : ++lastId_;
        connection.send(message.createReply(shown.id));
        // A replacement is appended too, so entries can share an id.
        shownList.push_back(shown);
        return true;
    }

    void invokeAction(uint id, const QString& action) {
        auto signal = QDBusMessage::createSignal(kPath, kService, "ActionInvoked");
        signal << id << action;
        bus_.send(signal);
    }
    void close(uint id) {
        auto signal = QDBusMessage::createSignal(kPath, kService, "NotificationClosed");
        // Reason 2 means dismissed by the user; the suffix makes it the unsigned type the signal
        // carries.
        signal << id << 2u;
        bus_.send(signal);
    }

    std::vector<ShownNotification> shownList;

private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};

} // namespace tarnwick::testing
