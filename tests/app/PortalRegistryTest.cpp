// Tarnwick tells the desktop portal its app id before any portal call, where the portal offers
// the host registry; where it does not, or no portal is on the bus, nothing comes of it.
#include "app/tray/linux/PortalRegistry.hpp"
#include "base/AppId.hpp"
#include "tests/support/PrivateBus.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace tarnwick::tray {
namespace {

// The portal's object, answering on a thread of its own while the caller blocks.
class StandInPortal : public QDBusVirtualObject {
public:
    explicit StandInPortal(bool offersRegistry) : offersRegistry_(offersRegistry) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (!offersRegistry_ || message.interface() != "org.freedesktop.host.portal.Registry" ||
            message.member() != "Register")
            return false; // the portal says it knows no such method
        {
            std::lock_guard lock(mutex_);
            registered_ = message.arguments().value(0).toString();
        }
        connection.send(message.createReply());
        return true;
    }
    QString registered() {
        std::lock_guard lock(mutex_);
        return registered_;
    }

private:
    bool offersRegistry_;
    std::mutex mutex_;
    QString registered_;
};

TEST(PortalRegistry, TheAppIdGoesToAPortalThatOffersTheRegistryAndNowhereElse) {
    if (!testing::PrivateBus::available()) GTEST_SKIP() << "no dbus-daemon";
    enum class Portal { none, withoutRegistry, withRegistry };
    for (const Portal portal : {Portal::none, Portal::withoutRegistry, Portal::withRegistry}) {
        testing::PrivateBus bus;
        ASSERT_FALSE(bus.address().empty());
        const QString portalName = QStringLiteral("portal-%1").arg(int(portal));
        const QString callerName = QStringLiteral("caller-%1").arg(int(portal));
        {
            auto portalBus =
                QDBusConnection::connectToBus(QString::fromStdString(bus.address()), portalName);
            QThread thread;
            StandInPortal standIn(portal == Portal::withRegistry);
            standIn.moveToThread(&thread);
            thread.start();
            if (portal != Portal::none) {
                ASSERT_TRUE(portalBus.registerService("org.freedesktop.portal.Desktop"));
                ASSERT_TRUE(
                    portalBus.registerVirtualObject("/org/freedesktop/portal/desktop", &standIn));
            }
            auto caller =
                QDBusConnection::connectToBus(QString::fromStdString(bus.address()), callerName);
            EXPECT_EQ(registerWithPortal(caller, QString::fromLatin1(appId)),
                      portal == Portal::withRegistry)
                << int(portal);
            EXPECT_EQ(standIn.registered(),
                      portal == Portal::withRegistry ? QString::fromLatin1(appId) : QString());
            portalBus.unregisterObject("/org/freedesktop/portal/desktop");
            thread.quit();
            thread.wait();
        }
        QDBusConnection::disconnectFromBus(callerName);
        QDBusConnection::disconnectFromBus(portalName);
    }
}

} // namespace
} // namespace tarnwick::tray
