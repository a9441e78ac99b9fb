// Notifications as the desktop receives them: the sender against a stand-in service on a
// private bus, and the running tray telling of a server in a tmux pane that exits on its own.
#include "app/tray/AppId.hpp"
#include "app/tray/linux/DBusNotifier.hpp"

#include "tests/e2e/StandInNotifications.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/PrivateBus.hpp"
#include "tests/support/PrivateNamespaces.hpp"
#include "tests/support/TestServers.hpp"
#include "tests/support/TmuxServer.hpp"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

namespace tarnwick {
namespace {

using namespace testing;

class DesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus_.isRunning()) GTEST_SKIP() << "no dbus-daemon";
        // Two names give two separate connections, so service and sender meet only through the bus
        // daemon, as two programs would.
        serviceBus_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()),
                                                    "notification-service");
        clientBus_ = QDBusConnection::connectToBus(QString::fromStdString(bus_.address()),
                                                   "notification-client");
        ASSERT_TRUE(serviceBus_.isConnected() && clientBus_.isConnected());
        service_ = std::make_unique<StandInNotifications>(serviceBus_);
        ASSERT_TRUE(service_->start());
    }
    void TearDown() override {
        // Qt keeps connections by name for the whole process. Without this, the next test's
        // connectToBus would get the old connection back, tied to a bus that is gone.
        QDBusConnection::disconnectFromBus("notification-client");
        QDBusConnection::disconnectFromBus("notification-service");
    }

    // Members are destroyed in reverse order: the service first, then the connections, and the bus
    // they depend on last.
    PrivateBus bus_;
    // QDBusConnection has no default constructor, so both start as unconnected objects until SetUp
    // assigns the real ones.
    QDBusConnection serviceBus_{""};
    QDBusConnection clientBus_{""};
    std::unique_ptr<StandInNotifications> service_;
};

TEST_F(DesktopNotifications, ASendersNextNotificationOfAServerReplacesItsLast) {
    tray::DBusNotifier notifier(clientBus_);
    std::vector<std::pair<std::string, std::string>> chosen;
    // The handler gets the server key given to show() and the key of the chosen action, not its
    // label.
    notifier.setActionHandler([&](const std::string& server, const std::string& action) {
        chosen.emplace_back(server, action);
    });
    notifier.show(
        {"storefront:3000", "storefront stopped", "Error", {{"terminal", "Show terminal"}}});
    ASSERT_EVENTUALLY(service_->shownList.size() == 1);
    const auto first = service_->shownList[0];
    EXPECT_EQ(first.appName, "Tarnwick");
    EXPECT_EQ(first.appIcon, tray::kIconName);
    EXPECT_EQ(first.hints.value("desktop-entry").toString(), tray::kDesktopEntry);
    // Zero in the replaces field asks for a new notification; any other value names the id of the
    // one to overwrite.
    EXPECT_EQ(first.replaces, 0u);
    // Actions travel as one flat list that alternates key and label, so one pair becomes two
    // strings.
    EXPECT_EQ(first.actions, (QStringList{"terminal", "Show terminal"}));

    notifier.show({"vite:5173", "vite is listening on 5173", "", {{"open", "Open"}}});
    ASSERT_EVENTUALLY(service_->shownList.size() == 2);
    EXPECT_EQ(service_->shownList[1].replaces, 0u) << "another server stacks";
    // Let the answer with the id come back before the next one asks to replace it.
    ASSERT_EVENTUALLY(
        (notifier.show({"storefront:3000", "storefront is listening on 3000", "", {}}),
         service_->shownList.back().replaces == first.id));

    // The signal carries only the notification's id and the action key. The sender has to map that
    // id back to "storefront:3000" itself.
    service_->invokeAction(first.id, "terminal");
    EXPECT_EVENTUALLY(chosen.size() == 1);
    // Stops the test before chosen[0] is read if nothing arrived, and fails if one click was
    // reported twice.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], (std::pair<std::string, std::string>{"storefront:3000", "terminal"}));

    // Once closed, it is not there to replace.
    service_->close(first.id);
    // The closing is also reported by a signal, so each poll shows the notification again until
    // the sender has forgotten the id and asks for 0.
    ASSERT_EVENTUALLY((notifier.show({"storefront:3000", "again", "", {}}),
                       service_->shownList.back().replaces == 0u));
}

TEST_F(DesktopNotifications, WithoutAServiceNothingHappens) {
    // Only the name is given up. The service object stays, so a call that still reached it would
    // be recorded.
    serviceBus_.unregisterService(StandInNotifications::kService);
    tray::DBusNotifier notifier(clientBus_);
    notifier.show({"storefront:3000", "storefront stopped", "", {}});
    // The sender above has a live bus without a service; this one has no bus connection at all.
    tray::DBusNotifier offline(QDBusConnection(""));
    offline.show({"storefront:3000", "storefront stopped", "", {}});
    // There is no event to wait for when nothing should happen, so a fixed time passes with the
    // event loop running, long enough for a stray call to be recorded.
    QTest::qWait(200);
    EXPECT_TRUE(service_->shownList.empty());
}

TEST_F(DesktopNotifications,
       TheTrayTellsOfAServerThatExitedInItsTmuxPaneWithItsLastLineAndNotOfOneItKilled) {
    if (!program::findOnPath("tmux")) GTEST_SKIP() << "tmux is not installed";
    if (!runInPrivateNamespaces()) return;
    TempDir home;
    const std::string project = home.str() + "/storefront";
    std::filesystem::create_directories(project);
    // Opening a FIFO for reading blocks until a writer opens it, which holds the server at one
    // known point without polling.
    const std::string fifo = home.str() + "/quit";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TmuxServer tmux(home.str(), "notices");
    const uint16_t port = freePort();
    // It listens until told, then says why it stops and exits; its shell's pane stays.
    const std::string server =
        "import socket,sys\n"
        "s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
        "s.bind(('127.0.0.1', " +
        std::to_string(port) +
        ")); s.listen()\n"
        "print('\\x1b[32mready\\x1b[0m on " +
        std::to_string(port) +
        "', flush=True)\n"
        "open('" +
        fifo +
        "').read()\n"
        "print('\\x1b[31mError:\\x1b[0m lost the database connection', flush=True)\n"
        "sys.exit(1)\n";
    ASSERT_TRUE(writeFile(project + "/server.py", server));
    // The trailing sleep keeps the pane alive after Python exits, so its last lines can still be
    // read and the pane can be selected later.
    const auto started =
        tmux.run({"new-session", "-d", "-s", "work", "-x", "120", "-y", "30", "-c", project,
                  "/bin/sh", "-c", "/usr/bin/python3 server.py; exec sleep 600"});
    ASSERT_EQ(started.exitCode(), 0) << started.err;
    // Taken while the session has a single pane, so it is certain to be the server's.
    const std::string serverPane = tmux.query("work", "#{pane_id}");
    // Another server, which `tarnwick kill` stops: the tray is told, and says nothing of it.
    const std::string blog = home.str() + "/blog";
    std::filesystem::create_directories(blog);
    const uint16_t killedPort = freePort();
    TestProcess killed(
        {kPython, "-m", "http.server", std::to_string(killedPort), "--bind", "127.0.0.1"},
        {.directory = blog, .errors = Errors::quiet});
    ASSERT_TRUE(eventually([&] { return accepting(port) && accepting(killedPort); }));
    // Taken once both ports accept, so the servers are at least as old as this clock says.
    const auto listeningSince = std::chrono::steady_clock::now();

    std::vector<std::string> environment = tmux.environment();
    for (const std::string& variable : std::vector<std::string>{
             "QT_QPA_PLATFORM=offscreen", "DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + home.str(),
             "XDG_CONFIG_HOME=" + home.str() + "/config", "XDG_RUNTIME_DIR=" + home.str(),
             "DBUS_SESSION_BUS_ADDRESS=" + bus_.address()})
        environment.push_back(variable);
    TestProcess tray({TARNWICK_BINARY_DIR "/app/tarnwick"},
                     {.environment = environment, .errors = Errors::quiet});
    // The tray takes its name on the bus once its first scan has listed the server.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clientBus_.interface()->isServiceRegistered(tray::kAppId); }, 30'000));
    // The summary is expected to read ", after 1…": past eleven seconds the age starts with a 1,
    // at nine it would not.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::chrono::steady_clock::now() - listeningSince > std::chrono::seconds(11);
        },
        30'000));
    // The command runs with the tray's environment, so both share the same bus and folders.
    const auto kill =
        runToEnd({TARNWICK_BINARY_DIR "/app/tarnwick", "kill", std::to_string(killedPort)},
                 {.environment = environment});
    EXPECT_EQ(kill.exitCode(), 0) << kill.err;
    // The killed server must be gone before the other is told to quit. Then a notification about
    // the second shows that the first had its chance to be reported.
    ASSERT_TRUE(killed.wait(kEventLoopWaitMs / 1000.0).has_value());
    ASSERT_TRUE(writeFile(fifo, "quit\n"));

    // The next slow scan, ten seconds at most, finds it gone.
    // Only what is about these two counts, should the test run beside other servers.
    auto about = [&](uint16_t which) {
        std::vector<ShownNotification> found;
        // The space before and the comma after the number keep port 3000 from matching 13000 or
        // 30001.
        for (const auto& shown : service_->shownList)
            if (shown.summary.contains(" port " + QString::number(which) + ","))
                found.push_back(shown);
        return found;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !about(port).empty(); }, 40'000));
    EXPECT_TRUE(about(killedPort).empty()) << "nothing of the killed server, which went first";
    ASSERT_EQ(about(port).size(), 1u);
    const auto shown = about(port)[0];
    EXPECT_TRUE(shown.summary.startsWith("storefront stopped \u2014 port " + QString::number(port) +
                                         ", after 1"))
        << shown.summary.toStdString();
    // The colour sequences must be gone: "\x1b[31mError:\x1b[0m lost" arrives as "Error: lost".
    // Only the end is compared, since the body may hold earlier lines.
    EXPECT_TRUE(shown.body.endsWith("ready on " + QString::number(port) +
                                    "\nError: lost the database connection"))
        << shown.body.toStdString();
    EXPECT_EQ(shown.appIcon, tray::kIconName);
    EXPECT_EQ(shown.hints.value("desktop-entry").toString(), tray::kDesktopEntry);
    EXPECT_EQ(shown.actions, (QStringList{"terminal", "Show terminal"}));

    // "Show terminal" brings the server's pane back to the front of its window.
    ASSERT_EQ(tmux.run({"split-window", "-t", "work", "/bin/sleep", "600"}).exitCode(), 0);
    // A split makes the new pane the active one. Without this check the last expectation could
    // pass though the action did nothing.
    ASSERT_NE(tmux.query("work", "#{pane_id}"), serverPane);
    service_->invokeAction(shown.id, "terminal");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tmux.query("work", "#{pane_id}") == serverPane; },
                                kEventLoopWaitMs));
}

} // namespace
} // namespace tarnwick
