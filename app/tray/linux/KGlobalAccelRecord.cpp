/*
 * Reads and changes Plasma's shortcut record through blocking D-Bus calls. call() sends each
 * request and infosOf() unpacks the replies that list shortcuts. A caller checks isAvailable(),
 * looks its shortcut up with find(), may ask isHeldByAnother() about a key, and passes the found
 * Shortcut to setKey().
 */
#include "app/tray/linux/KGlobalAccelRecord.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QList>

namespace tarnwick {

namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
// Limits one call, not a whole lookup: find() makes one call for the component list and one more
// for each component it visits.
constexpr int kTimeoutMs = 5'000;

// One entry of kglobalaccel's a(ssssssaiai).
struct ShortcutInfo {
    QString id, name, component, componentName, context, contextName;
    QList<int> keys, defaultKeys;
};

// The order of extraction must follow the signature: six strings, then the two integer arrays.
const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutInfo& info) {
    argument.beginStructure();
    argument >> info.id >> info.name >> info.component >> info.componentName >> info.context >>
        info.contextName >> info.keys >> info.defaultKeys;
    argument.endStructure();
    return argument;
}

// An error or an empty reply gives an empty list, so callers cannot tell a failed call from one
// that found nothing.
QList<ShortcutInfo> infosOf(const QDBusMessage& reply) {
    QList<ShortcutInfo> infos;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return infos;
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        ShortcutInfo info;
        argument >> info;
        infos.push_back(info);
    }
    argument.endArray();
    return infos;
}

QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& method, const QList<QVariant>& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kTimeoutMs);
}

} // namespace

bool KGlobalAccelRecord::isAvailable() const {
    // The bus interface is null without a connection, hence the checks before it is used.
    return bus_.isConnected() && bus_.interface() &&
           bus_.interface()->isServiceRegistered(kService).value();
}

std::optional<KGlobalAccelRecord::Shortcut>
KGlobalAccelRecord::find(const QString& component, const QString& id,
                         const QString& description) const {
    const QDBusMessage components =
        call(bus_, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
             QStringLiteral("allComponents"));
    if (components.type() != QDBusMessage::ReplyMessage || components.arguments().isEmpty())
        return std::nullopt;
    QList<QDBusObjectPath> paths;
    components.arguments().first().value<QDBusArgument>() >> paths;
    std::optional<Shortcut> found;
    for (const auto& path : paths) {
        for (const auto& info :
             infosOf(call(bus_, path.path(), QStringLiteral("org.kde.kglobalaccel.Component"),
                          QStringLiteral("allShortcutInfos")))) {
            if (info.id != id || info.name != description) continue;
            // The first match of another component is kept as a fallback, and later ones are
            // passed over. With matches in A, B and then the wanted component, A is stored, B is
            // skipped, and the wanted one replaces A and returns at once.
            if (found && info.component != component) continue;
            // setKey() sends these four names back as they are, so their order matters: component,
            // action, then the readable name of each.
            found = Shortcut{{info.component, info.id, info.componentName, info.name}, {}};
            // 0 stands for "no key".
            for (const int key : info.keys)
                if (key != 0) found->keys.push_back(key);
            if (info.component == component) return found;
        }
    }
    return found;
}

// The reply is dropped, so success is not reported here. A caller that needs the key in force must
// call find() again.
void KGlobalAccelRecord::setKey(const Shortcut& shortcut, int key) const {
    call(bus_, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
         QStringLiteral("setForeignShortcut"),
         {shortcut.name, QVariant::fromValue(QList<int>{key})});
}

bool KGlobalAccelRecord::isHeldByAnother(int key, const QString& id) const {
    const auto holders =
        infosOf(call(bus_, QStringLiteral("/kglobalaccel"), QStringLiteral("org.kde.KGlobalAccel"),
                     QStringLiteral("getGlobalShortcutsByKey"), {key}));
    // Only the action id is compared, so a holder with the same id does not count, whatever its
    // component.
    for (const auto& info : holders)
        if (info.id != id) return true;
    return false;
}

} // namespace tarnwick
