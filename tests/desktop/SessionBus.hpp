/*
 * Wraps one private QtDBus connection in blocking helpers. Everything that talks to a service goes
 * through call(); property() unpacks its reply, and the StatusNotifier helpers combine property()
 * with ownerPid() to match tray items to processes. Failures come back as false, an empty
 * optional, an empty list or an error message, so a test can poll these methods while the desktop
 * is still starting.
 */
#pragma once

// The test's own connection to a desktop session's bus, and what the tests ask on it: who
// owns a name, a property, a call, and the StatusNotifier watcher's items.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <optional>
#include <string>

namespace tarnwick::testing {

class SessionBus {
public:
    // QtDBus keeps connections by name for the whole process and hands back the existing one when
    // a name is reused. The counter gives each object its own name ("tarnwick-test-bus-0", then
    // "-1"), so a second session never gets the first one's bus.
    explicit SessionBus(const std::string& address)
        : name_(QStringLiteral("tarnwick-test-bus-%1").arg(counter()++)),
          connection_(QDBusConnection::connectToBus(QString::fromStdString(address), name_)) {}
    ~SessionBus() { QDBusConnection::disconnectFromBus(name_); }
    // A copy would share the connection name, and the first of the two to be destroyed would
    // disconnect the other.
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    QDBusConnection& connection() { return connection_; }
    bool connected() const { return connection_.isConnected(); }

    bool hasOwner(const QString& name) {
        // interface() is null without a connection, which counts here as "no owner".
        return connection_.interface() && connection_.interface()->isServiceRegistered(name);
    }
    // The bus itself answers this. Empty means there is no connection or the request failed, for
    // instance because nobody owns the name.
    std::optional<uint> ownerPid(const QString& name) {
        if (!connection_.interface()) return std::nullopt;
        const auto reply = connection_.interface()->servicePid(name);
        if (!reply.isValid()) return std::nullopt;
        return reply.value();
    }
    // Some desktop services answer only callers that own a name of theirs.
    bool own(const QString& name) { return connection_.registerService(name); }

    // Blocks the calling thread for up to timeoutMs. A timeout or a refusal is returned as an
    // error message, so callers must look at type() before they use the arguments.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {},
                      int timeoutMs = 10'000) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return connection_.call(message, QDBus::Block, timeoutMs);
    }
    std::optional<QVariant> property(const QString& service, const QString& path,
                                     const QString& interface, const QString& name) {
        const auto reply = call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        // Get wraps the value in a D-Bus variant; it is taken out here so that callers can convert
        // it directly.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // The watcher's items, each "service/path" or a bare service.
    QStringList statusNotifierItems() {
        const auto items = property(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                                    QStringLiteral("RegisteredStatusNotifierItems"));
        return items ? items->toStringList() : QStringList();
    }
    bool statusNotifierHostRegistered() {
        const auto registered =
            property(kWatcher, QStringLiteral("/StatusNotifierWatcher"), kWatcher,
                     QStringLiteral("IsStatusNotifierHostRegistered"));
        // With no watcher on the bus the property is empty and the answer is false, so this can be
        // polled before the tray has started.
        return registered && registered->toBool();
    }
    // The registered item whose connection belongs to process `pid`.
    std::optional<QString> statusNotifierItemOf(pid_t pid) {
        for (const QString& item : statusNotifierItems()) {
            // Both item forms work: ":1.42/StatusNotifierItem" gives ":1.42", and a bare service
            // name gives itself.
            const QString service = item.section('/', 0, 0);
            // An empty optional never equals a pid, so an item whose owner has gone is passed
            // over.
            if (ownerPid(service) == uint(pid)) return item;
        }
        return std::nullopt;
    }
    // What a host does on a left click on the icon at (x, y).
    QDBusMessage activate(const QString& item, int x, int y) {
        const QString service = item.section('/', 0, 0);
        // The rest after the service keeps its leading slash: ":1.42/tray/item" gives
        // "/tray/item". A bare service leaves nothing, and the conventional path is used instead.
        QString path = item.mid(service.size());
        if (path.isEmpty()) path = QStringLiteral("/StatusNotifierItem");
        return call(service, path, QStringLiteral("org.kde.StatusNotifierItem"),
                    QStringLiteral("Activate"), {x, y});
    }

    static inline const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> next{0};
        return next;
    }

    // Must stay declared before connection_, whose initializer reads it.
    QString name_;
    QDBusConnection connection_;
};

} // namespace tarnwick::testing
