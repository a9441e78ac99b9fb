/*
 * Puts the tray icon on the session bus and keeps it registered with whichever watcher currently
 * runs. The constructor exports the object and claims its name, then the service watcher's owner
 * changes drive watcherAppeared() and watcherGone(). Whether a host shows the icon is tracked
 * apart from that, from the watcher's signals and from askHost(), and both kinds of change end in
 * hostChanged. Count, tooltip and visibility are stored here and announced through the adaptor,
 * whose getters read them back.
 */
#include "app/tray/linux/StatusNotifierItem.hpp"

#include "app/tray/TrayBadge.hpp"
#include "app/tray/linux/StatusNotifierAdaptor.hpp"
#include "base/AppId.hpp"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace tarnwick::tray {

namespace {

// Serves both as the bus name and as the interface name in the calls below.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");

} // namespace

// The process id keeps the names of two running instances apart: process 4242 claims
// org.kde.StatusNotifierItem-4242-1.
StatusNotifierItem::StatusNotifierItem(QMenu& menu, QDBusConnection bus, QObject* parent)
    : StatusItem(parent), menu_(menu), bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                       .arg(QCoreApplication::applicationPid())),
      watcher_(kWatcher, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    StatusNotifierAdaptor::registerTypes();
    adaptor_ = new StatusNotifierAdaptor(*this);
    // By default registerObject exports the interfaces of adaptors only, so the item's own slots
    // and signals stay off the bus.
    bus_.registerObject(kItemPath, this);
    bus_.registerService(serviceName_);
    bus_.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"),
                 this, SLOT(hostRegistered()));
    bus_.connect(kWatcher, kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostUnregistered"),
                 this, SLOT(hostUnregistered()));
    // An empty new owner means the name was given up; any other owner is a watcher that has yet to
    // hear of this item.
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner.isEmpty())
                    watcherGone();
                else
                    watcherAppeared();
            });
    // The service watcher reports changes only, so a watcher that was running before this point
    // has to be picked up here.
    if (bus_.interface() && bus_.interface()->isServiceRegistered(kWatcher)) watcherAppeared();
    // Fills images_ and toolTip_, which are empty until now; it emits through adaptor_, so the
    // adaptor must exist first.
    setCount(0, false);
}

StatusNotifierItem::~StatusNotifierItem() {
    bus_.unregisterService(serviceName_);
    bus_.unregisterObject(kItemPath);
}

void StatusNotifierItem::setCount(qsizetype count, bool allPorts) {
    const QIcon base = appIcon();
    images_.clear();
    // Drawn anew for every count, since the badge is part of the picture.
    for (const int size : {16, 22, 24, 32, 44, 48, 64})
        images_.push_back(badgeImage(base, count, size));
    toolTip_ = trayToolTip(count, allPorts);
    emit adaptor_->NewIcon();
    emit adaptor_->NewToolTip();
}

// A StatusNotifier host shows no balloons of its own: the desktop's notification service does,
// as Qt's own item does it. Nothing happens where no such service runs.
void StatusNotifierItem::showMessage(const QString& text) {
    QDBusMessage notify = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                         "/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications", "Notify");
    QVariantMap hints{{"desktop-entry", QString::fromLatin1(appId)}};
    // The argument types must match the Notify signature susssasa{sv}i, hence the unsigned 0,
    // which replaces no earlier notification; -1 leaves the display time to the notification
    // service.
    notify << QStringLiteral("Tarnwick") << 0u << QString::fromLatin1(appId)
           << QStringLiteral("Tarnwick") << text << QStringList{} << hints << -1;
    bus_.asyncCall(notify);
}

void StatusNotifierItem::setVisible(bool visible) {
    // visible_ starts false, so the item reports Passive until the first setVisible(true). Hiding
    // changes only the status; the item stays registered.
    if (visible == visible_) return;
    visible_ = visible;
    emit adaptor_->NewStatus(status());
}

QString StatusNotifierItem::status() const {
    return visible_ ? QStringLiteral("Active") : QStringLiteral("Passive");
}

void StatusNotifierItem::activate(int x, int y) {
    // Hosts that do not know where the icon is send 0, 0.
    activationPoint_.reset();
    // Set before the signal, so that a receiver asking activationPoint() gets this click's point
    // and not the previous one. Only 0, 0 counts as unknown: 0, 5 is kept.
    if (x != 0 || y != 0) activationPoint_ = QPoint(x, y);
    emit activated(QSystemTrayIcon::Trigger);
}

void StatusNotifierItem::secondaryActivate(int, int) {
    emit activated(QSystemTrayIcon::MiddleClick);
}

void StatusNotifierItem::contextMenu(int x, int y) {
    // popup() returns at once, unlike exec(), so the host's call is not held up while the menu is
    // open.
    menu_.popup(QPoint(x, y));
}

void StatusNotifierItem::watcherAppeared() {
    watcherPresent_ = true;
    // Each watcher starts with no items: this one must hear of us, also after a restart.
    QDBusMessage registration = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, kWatcher, QStringLiteral("RegisterStatusNotifierItem"));
    // Only the service name is passed; the watcher expects the object at the conventional path,
    // kItemPath.
    registration.setArguments({serviceName_});
    bus_.asyncCall(registration);
    askHost();
    // Sent even if no host is known yet, because isWatcherPresent() has changed; askHost()'s
    // answer may bring a second signal later.
    emit hostChanged();
}

void StatusNotifierItem::watcherGone() {
    watcherPresent_ = false;
    // Without a watcher no host can be reported. If one was registered, this emits hostChanged
    // itself, before the signal for the watcher below.
    setHostRegistered(false);
    emit hostChanged();
}

void StatusNotifierItem::askHost() {
    QDBusMessage question = QDBusMessage::createMethodCall(
        kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    question.setArguments({kWatcher, QStringLiteral("IsStatusNotifierHostRegistered")});
    // Asked without blocking. The pending call is a child of the item, so an answer that comes
    // after the item is destroyed reaches nobody.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(question), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // Deleted later because this runs inside the call's own signal.
                call->deleteLater();
                // A failed call leaves the last known state as it was.
                if (reply.isValid()) setHostRegistered(reply.value().variant().toBool());
            });
}

void StatusNotifierItem::hostRegistered() {
    setHostRegistered(true);
}

void StatusNotifierItem::hostUnregistered() {
    // Another host may still be there.
    askHost();
}

void StatusNotifierItem::setHostRegistered(bool registered) {
    // Signals and answers may repeat what is already known; only a real change is passed on.
    if (registered == hostRegistered_) return;
    hostRegistered_ = registered;
    emit hostChanged();
}

} // namespace tarnwick::tray
