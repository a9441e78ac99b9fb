// The portal backend against a stand-in of the desktop portal's GlobalShortcuts on a private
// session bus of the test's own dbus-daemon, which starts no installed service.
#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/linux/PortalHotKeyBackend.hpp"
#include "app/tray/linux/PortalShortcut.hpp"

#include "base/ProgramRunner.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/TestProcess.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// GlobalShortcuts as a desktop offers it: sessions, shortcuts the desktop keeps across
// sessions (as Plasma's kglobalaccel does), answers through request objects, and an
// Activated signal the test fires.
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
        if (member == "Close") {
            ++closes;
            connection.send(message.createReply());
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
            code = refuseSessions ? 2 : 0;
            // Plasma makes its shortcut component from these, and knows none without them.
            if (options.contains("shortcuts") && !code && !ignoresSessionShortcuts)
                for (const auto& s : shortcutsOf(options.value("shortcuts")))
                    if (!held.contains(s.id)) keep(s);
        } else if (member == "ListShortcuts") {
            ++lists;
            results["shortcuts"] = QVariant::fromValue(heldShortcuts());
        } else if (member == "BindShortcuts") {
            ++binds; // on Plasma each one opens a settings window
            for (const auto& s : shortcutsOf(message.arguments().at(1))) {
                triggers.push_back(s.properties.value("preferred_trigger").toString());
                if (held.contains(s.id)) keep(s);
            }
            code = refuseBindings ? 1 : 0;
            results["shortcuts"] = QVariant::fromValue(heldShortcuts());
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

    // Call it after a session has been created, since the signal carries the path stored by
    // CreateSession.
    void activate(const QString& shortcut) {
        auto signal =
            QDBusMessage::createSignal("/org/freedesktop/portal/desktop",
                                       "org.freedesktop.portal.GlobalShortcuts", "Activated");
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(0)
               << QVariantMap();
        bus_.send(signal);
    }

    // The desktop's shortcuts: id -> the trigger it assigned ("" when it assigned none).
    QMap<QString, QString> held;
    QStringList taken; // triggers other programs hold
    int sessions = 0, lists = 0, binds = 0, closes = 0;
    QString session;
    QStringList triggers; // the preferred triggers of each binding
    bool refuseSessions = false;
    bool refuseBindings = false;
    bool ignoresSessionShortcuts = false;

private:
    static PortalShortcuts shortcutsOf(const QVariant& value) {
        PortalShortcuts shortcuts;
        value.value<QDBusArgument>() >> shortcuts;
        return shortcuts;
    }
    void keep(const PortalShortcut& s) {
        const QString trigger = s.properties.value("preferred_trigger").toString();
        held[s.id] = taken.contains(trigger) ? QString() : trigger;
    }
    PortalShortcuts heldShortcuts() const {
        PortalShortcuts list;
        for (auto it = held.begin(); it != held.end(); ++it)
            list.push_back({it.key(),
                            {{"description", "Open the Tarnwick panel"},
                             {"trigger_description", it.value()}}});
        return list;
    }

    QDBusConnection bus_;
};

class PortalHotKey : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::PrivateBus::available()) GTEST_SKIP() << "no dbus-daemon";
        bus_ = std::make_unique<testing::PrivateBus>();
        const QString address = QString::fromStdString(bus_->address());
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon gave no address";
        portalBus_ = QDBusConnection::connectToBus(address, "portal");
        clientBus_ = QDBusConnection::connectToBus(address, "client");
        ASSERT_TRUE(portalBus_.isConnected() && clientBus_.isConnected());
        portal_ = std::make_unique<StandInPortal>(portalBus_);
        ASSERT_TRUE(portalBus_.registerVirtualObject("/org/freedesktop/portal/desktop",
                                                     portal_.get(), QDBusConnection::SubPath));
        ASSERT_TRUE(portalBus_.registerService("org.freedesktop.portal.Desktop"));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("portal");
    }

    // One start of Tarnwick: its own backend, as a new process has.
    std::unique_ptr<GlobalHotKey> start() {
        return std::make_unique<GlobalHotKey>(
            std::make_unique<PortalHotKeyBackend>(clientBus_, 5000));
    }

    std::unique_ptr<testing::PrivateBus> bus_;
    // QDBusConnection has no default constructor, so a placeholder stands here until SetUp assigns
    // the real connection.
    QDBusConnection portalBus_{""};
    QDBusConnection clientBus_{""};
    std::unique_ptr<StandInPortal> portal_;
};

TEST_F(PortalHotKey, TheFirstStartSetsTheShortcutUpWithoutADialogAndActivatedOpens) {
    EXPECT_TRUE(PortalHotKeyBackend::isAvailable(clientBus_));
    const auto hotKey = start();
    int presses = 0;
    hotKey->setOnActivate([&] { ++presses; });
    ASSERT_TRUE(hotKey->update(defaultShortcut));
    EXPECT_EQ(portal_->sessions, 1);
    EXPECT_EQ(portal_->held.value("open-panel"), "ALT+LOGO+p") << "given with the session";
    EXPECT_EQ(portal_->binds, 0) << "the desktop held it already: no settings window";
    EXPECT_EQ(hotKey->status(), (HotKeyStatus{HotKeyStatus::Problem::none, "ALT+LOGO+p"}));

    portal_->activate("open-panel");
    EXPECT_EVENTUALLY(presses == 1);
    portal_->activate("someone-else");
    QTest::qWait(100);
    EXPECT_EQ(presses, 1);

    // A newly chosen combination is bound, in a session of its own; none ends the session.
    ASSERT_TRUE(hotKey->update(HotKeyConfig{49, HotKeyConfig::control | HotKeyConfig::shift}));
    EXPECT_EQ(portal_->sessions, 2);
    EXPECT_EQ(portal_->triggers, QStringList{"CTRL+SHIFT+space"});
    EXPECT_EQ(hotKey->status().assignedTrigger, "CTRL+SHIFT+space");
    EXPECT_TRUE(hotKey->update(std::nullopt));
    EXPECT_FALSE(hotKey->isActive());
    EXPECT_EVENTUALLY(portal_->closes == 2);
}

TEST_F(PortalHotKey, LaterStartsBindNothingAndShowTheTriggerTheUserGaveIt) {
    // The user gave the shortcut another trigger in the desktop's settings.
    portal_->held["open-panel"] = "CTRL+ALT+t";
    for (int run = 0; run < 2; ++run) {
        const auto hotKey = start();
        ASSERT_TRUE(hotKey->update(defaultShortcut)) << run;
        // Switched off and on again in the same run: still the same wish.
        ASSERT_TRUE(hotKey->update(std::nullopt));
        ASSERT_TRUE(hotKey->update(defaultShortcut)) << run;
        EXPECT_EQ(hotKey->status().assignedTrigger, "CTRL+ALT+t");
    }
    EXPECT_EQ(portal_->binds, 0);
    EXPECT_EQ(portal_->lists, 4);
}

TEST_F(PortalHotKey, ATakenTriggerIsAConflictAndAnotherOneIsBound) {
    portal_->taken = {"ALT+LOGO+p"};
    const auto hotKey = start();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(hotKey->update(defaultShortcut));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Global hotkey registration failed with status 5\n");
    EXPECT_EQ(hotKey->status().problem, HotKeyStatus::Problem::taken);
    EXPECT_FALSE(hotKey->isActive());

    EXPECT_EQ(portal_->triggers, QStringList{"ALT+LOGO+p"}) << "held without a key: bound once";

    // The user records another: a new session, and a binding that gets its key.
    const HotKeyConfig other{96, HotKeyConfig::control | HotKeyConfig::option};
    ASSERT_TRUE(hotKey->update(other));
    EXPECT_EQ(portal_->triggers, (QStringList{"ALT+LOGO+p", "CTRL+ALT+F5"}));
    EXPECT_EQ(hotKey->status(), (HotKeyStatus{HotKeyStatus::Problem::none, "CTRL+ALT+F5"}));
    EXPECT_EQ(portal_->sessions, 2);
}

TEST_F(PortalHotKey, FailuresOfTheSessionAndOfTheBinding) {
    using Problem = HotKeyStatus::Problem;
    const struct Case {
        const char* what;
        bool refuseSessions, refuseBindings, ignoresSessionShortcuts;
        std::string log;
        Problem problem;
    } cases[] = {
        {"a backend that refuses sessions", true, false, false,
         "Global hotkey registration failed with status 202\n", Problem::unavailable},
        {"a refused binding", false, true, true,
         "Global hotkey registration failed with status 101\n", Problem::refused},
        // Plasma's answer when the session brought no shortcuts.
        {"an answer without our shortcut", false, false, true,
         "Global hotkey registration failed with status 4\n", Problem::refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        portal_->refuseSessions = c.refuseSessions;
        portal_->refuseBindings = c.refuseBindings;
        portal_->ignoresSessionShortcuts = c.ignoresSessionShortcuts;
        portal_->held.clear();
        const auto hotKey = start();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(hotKey->update(defaultShortcut));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(hotKey->status().problem, c.problem);
        EXPECT_FALSE(hotKey->isActive());
    }
}

TEST(PortalHotKeyAvailability, NoPortalOnTheBusIsNoBackend) {
    if (!testing::PrivateBus::available()) GTEST_SKIP() << "no dbus-daemon";
    // A bus on which nobody owns the portal's name and nothing can be activated.
    testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    auto connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "empty");
    EXPECT_FALSE(PortalHotKeyBackend::isAvailable(connection, 2000));
    QDBusConnection::disconnectFromBus("empty");
}

TEST(PortalHotKeyAvailability, TheTestBusCanStartNothingInstalled) {
    // With the session bus's default configuration every installed service (the portal among
    // them) is one call away from starting: the tests' bus lists none.
    if (!testing::PrivateBus::available()) GTEST_SKIP() << "no dbus-daemon";
    testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    auto connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "names");
    const QDBusMessage reply = connection.call(
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "ListActivatableNames"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().value(0).toStringList(), QStringList{"org.freedesktop.DBus"});
    QDBusConnection::disconnectFromBus("names");
}

} // namespace
} // namespace tarnwick
