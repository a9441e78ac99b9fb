// The portal backend against a stand-in of the desktop portal's GlobalShortcuts on a private
// session bus of the test's own dbus-daemon.
#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/linux/PortalHotKeyBackend.hpp"
#include "app/tray/linux/PortalShortcut.hpp"

#include "base/ProgramRunner.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::Output;
using testing::TestProcess;

// GlobalShortcuts as a portal offers it: sessions, bindings answered through request
// objects, and an Activated signal the test fires.
class StandInPortal : public QDBusVirtualObject {
public:
    explicit StandInPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == "Get") {
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(1u))));
            return true;
        }
        const auto options = qdbus_cast<QVariantMap>(message.arguments().last());
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                                options.value("handle_token").toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        uint code = 0;
        if (member == "CreateSession") {
            ++sessions;
            session = "/org/freedesktop/portal/desktop/session/" + sender + "/" +
                      options.value("session_handle_token").toString();
            results["session_handle"] = session;
        } else if (member == "BindShortcuts") {
            PortalShortcuts shortcuts;
            message.arguments().at(1).value<QDBusArgument>() >> shortcuts;
            for (const auto& s : shortcuts)
                triggers.push_back(s.properties.value("preferred_trigger").toString());
            code = refuse ? 1 : 0;
        } else {
            return false;
        }
        // The answer comes after the reply, as from a portal that asked the user.
        QTimer::singleShot(10, [this, request, code, results] {
            auto signal =
                QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
            signal << code << results;
            bus_.send(signal);
        });
        return true;
    }

    void activate(const QString& shortcut) {
        auto signal =
            QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.GlobalShortcuts", "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(0)
               << QVariantMap();
        bus_.send(signal);
    }

    QDBusConnection bus_;
    int sessions = 0;
    QString session;
    QStringList triggers;
    bool refuse = false;
};

class PortalHotKey : public ::testing::Test {
protected:
    void SetUp() override {
        const auto daemon = program::findOnPath("dbus-daemon");
        if (!daemon) GTEST_SKIP() << "no dbus-daemon";
        bus_ = std::make_unique<TestProcess>(
            std::vector<std::string>{*daemon, "--session", "--nofork", "--print-address=1"},
            testing::ProcessOptions{.output = Output::pipe, .errors = testing::Errors::quiet});
        const auto address = bus_->readLine();
        ASSERT_TRUE(address) << "dbus-daemon gave no address";
        portalBus_ = QDBusConnection::connectToBus(QString::fromStdString(*address), "portal");
        clientBus_ = QDBusConnection::connectToBus(QString::fromStdString(*address), "client");
        ASSERT_TRUE(portalBus_.isConnected() && clientBus_.isConnected());
        portal_ = std::make_unique<StandInPortal>(portalBus_);
        ASSERT_TRUE(
            portalBus_.registerVirtualObject("/org/freedesktop/portal/desktop", portal_.get()));
        ASSERT_TRUE(portalBus_.registerService("org.freedesktop.portal.Desktop"));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("portal");
    }

    std::unique_ptr<TestProcess> bus_;
    QDBusConnection portalBus_{""};
    QDBusConnection clientBus_{""};
    std::unique_ptr<StandInPortal> portal_;
};

TEST_F(PortalHotKey, BindsTheShortcutAndOpensOnActivated) {
    EXPECT_TRUE(PortalHotKeyBackend::isAvailable(clientBus_));
    GlobalHotKey hotKey(std::make_unique<PortalHotKeyBackend>(clientBus_, 5000));
    int presses = 0;
    hotKey.setOnActivate([&] { ++presses; });
    ASSERT_TRUE(hotKey.update(defaultShortcut));
    EXPECT_EQ(portal_->sessions, 1);
    EXPECT_EQ(portal_->triggers, QStringList{"ALT+LOGO+p"});

    portal_->activate("open-panel");
    EXPECT_EVENTUALLY(presses == 1);
    portal_->activate("someone-else");
    QTest::qWait(100);
    EXPECT_EQ(presses, 1);

    // A new shortcut is bound in the same session; none removes the binding.
    ASSERT_TRUE(hotKey.update(HotKeyConfig{49, HotKeyConfig::control | HotKeyConfig::shift}));
    EXPECT_EQ(portal_->triggers, (QStringList{"ALT+LOGO+p", "CTRL+SHIFT+space"}));
    EXPECT_TRUE(hotKey.update(std::nullopt));
    EXPECT_FALSE(hotKey.isActive());
}

TEST_F(PortalHotKey, ARefusedBindingFailsTheUpdate) {
    portal_->refuse = true;
    GlobalHotKey hotKey(std::make_unique<PortalHotKeyBackend>(clientBus_, 5000));
    EXPECT_FALSE(hotKey.update(defaultShortcut));
    EXPECT_FALSE(hotKey.isActive());
    EXPECT_EQ(portal_->triggers, QStringList{"ALT+LOGO+p"}) << "refused at the binding";
}

TEST(PortalHotKeyAvailability, NoPortalOnTheBusIsNoBackend) {
    // A bus without the portal: the connection to a daemon that owns no such name, with no
    // service folders, so that a portal installed on the machine is not started for it.
    const auto daemon = program::findOnPath("dbus-daemon");
    if (!daemon) GTEST_SKIP() << "no dbus-daemon";
    testing::TempDir folder;
    const std::string config = folder.write(
        "bus.conf", "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir=" +
                        folder.str() +
                        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                        "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    TestProcess bus({*daemon, "--config-file=" + config, "--nofork", "--print-address=1"},
                    {.output = Output::pipe, .errors = testing::Errors::quiet});
    const auto address = bus.readLine();
    ASSERT_TRUE(address);
    auto connection = QDBusConnection::connectToBus(QString::fromStdString(*address), "empty");
    EXPECT_FALSE(PortalHotKeyBackend::isAvailable(connection, 2000));
    QDBusConnection::disconnectFromBus("empty");
}

} // namespace
} // namespace tarnwick
