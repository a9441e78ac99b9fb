// The search providers' actions on a fake machine, asked over a private bus.
#include "app/tray/linux/DesktopSearchService.hpp"
#include "app/tray/AppId.hpp"

#include "tests/support/EventLoopWait.hpp"
#include "tests/support/FakeMachine.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/ScopedEnvironment.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

// Drives the desktop search service over a real but private D-Bus daemon, with a second connection
// in the part of the desktop that asks. The fixture scripts one process on a fake machine, starts
// the service and runs a scan, after which the service takes its bus name. The test then calls the
// GNOME and KRunner methods and reads their effects from the fake's recorders and the panel
// counter. Service and caller share one thread, so each wait has to keep the event loop turning.
const QString kBusName = QString::fromLatin1(tray::kAppId);

class DesktopSearchServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body but TearDown still runs, with `service` still null.
        if (!bus.isRunning()) GTEST_SKIP() << "no dbus-daemon";
        // Pid 10 and port 3000 together make the result id "10-3000" that the test asks for.
        machine.addProcess(10, "node", "/home/dev/storefront");
        machine.sockets->setPorts({{10, "node", 3000}});
        service = std::make_unique<tray::DesktopSearchService>(
            model, [](std::optional<double>) { return std::string("12m"); },
            tray::DesktopSearchService::Actions{.openPanel = [this] { ++panelOpenings; }},
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "provider"));
        // Qt keeps connections by name, so the two names give two separate connections to the same
        // bus.
        client = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "asker");
        ASSERT_TRUE(service->start());
        EXPECT_FALSE(client.interface()->isServiceRegistered(kBusName).value())
            << "no name before the first rows";
        ASSERT_TRUE(scanOnce(model));
        ASSERT_EVENTUALLY(client.interface()->isServiceRegistered(kBusName).value());
    }
    // The service goes first, while the connection it was given is still registered; dropping both
    // names lets the next fixture connect afresh.
    void TearDown() override {
        service.reset();
        QDBusConnection::disconnectFromBus("asker");
        QDBusConnection::disconnectFromBus("provider");
    }

    // If the reply has not come when the wait ends, an invalid message without arguments is
    // returned, so a caller that needs a result must check its contents.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
        auto message = QDBusMessage::createMethodCall(kBusName, path, interface, method);
        message.setArguments(arguments);
        // The provider answers on this thread's event loop: ask without blocking it.
        auto pending = client.asyncCall(message);
        (void)TARNWICK_WAIT_FOR(pending.isFinished());
        return pending.reply();
    }

    // The order of the members matters: HOME is set before the machine and the model are built,
    // the model takes its dependencies from the machine, and the service, which uses the model, is
    // destroyed before it.
    ScopedEnvironment home{"HOME", "/home/dev"};
    PrivateBus bus;
    FakeMachine machine;
    TarnwickViewModel model{machine.dependencies()};
    std::unique_ptr<tray::DesktopSearchService> service;
    QDBusConnection client{""};
    int panelOpenings = 0;
};

// The steps build on each other: the opened addresses add up from 1 to 2, and the kill comes last
// because it removes the row the others need.
TEST_F(DesktopSearchServiceTest, EachActionDoesWhatTheRowsWould) {
    const QString gnome = "org.gnome.Shell.SearchProvider2";
    const QString path = tray::DesktopSearchService::kGnomePath;
    const QString runner = "org.kde.krunner1";
    // "store" is part of the directory name storefront and not of the command node.
    EXPECT_EQ(call(path, gnome, "GetInitialResultSet", {QStringList{"store"}})
                  .arguments()
                  .value(0)
                  .toStringList(),
              QStringList{"10-3000"});

    call(path, gnome, "ActivateResult", {QString("10-3000"), QStringList{"store"}, 0u});
    ASSERT_EVENTUALLY(machine.opener->urls.size() == 1);
    EXPECT_EQ(machine.opener->urls[0], "http://localhost:3000");

    call(path, gnome, "LaunchSearch", {QStringList{"store", "front"}, 0u});
    EXPECT_EQ(panelOpenings, 1);

    call("/runner", runner, "Run", {QString("10-3000"), QString("terminal")});
    const auto focused = machine.focusesOnce(1);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0].tty, "pts/10");
    // An empty action id is the plain choice of a result, which opens the address as
    // ActivateResult does.
    call("/runner", runner, "Run", {QString("10-3000"), QString()});
    ASSERT_EVENTUALLY(machine.opener->urls.size() == 2);

    // A result that is gone by the time it is chosen does nothing.
    call("/runner", runner, "Run", {QString("99-9999"), QString("kill")});
    // Checked before the real kill, so that a signal sent for the missing result could not be
    // mistaken for it.
    EXPECT_TRUE(machine.signaller->sent.empty());
    call("/runner", runner, "Run", {QString("10-3000"), QString("kill")});
    ASSERT_EQ(machine.signaller->sent.size(), 1u);
    EXPECT_EQ(machine.signaller->sent[0].first, 10);
    EXPECT_TRUE(model.navigation().processes().empty())
        << "the row goes at once, as from the panel";
}

} // namespace
} // namespace tarnwick
