/*
 * Checks that a kill reaches the watcher before the server when the preference asks for it. The
 * first test puts rows straight into the model and compares the recorded signals, in order. The
 * second kills a real server under a real watcher and then scans for what is left. The order
 * matters because a watcher that is still alive starts its server again.
 */
#include "state/SystemDependencies.hpp"
#include "state/TarnwickViewModel.hpp"

#include "tests/support/EventLoopWait.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/FakeMachine.hpp"
#include "tests/support/TestServers.hpp"
#include "tests/support/WatchedListener.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

// The watcher's second value follows from its pid, 1090 for 90, so two rows given the same watcher
// agree that it is one process.
PortProcess watchedRow(int32_t pid, int64_t port, std::optional<int32_t> watcher) {
    PortProcess row{pid, port, "node", true, "app", std::nullopt, {}, SystemTime{}, 0, 0, 0};
    if (watcher) row.watcher = WatcherInfo{*watcher, 1000 + uint64_t(*watcher), "nodemon"};
    return row;
}

TEST(WatcherKill, ThePanelsKillsSignalTheWatcherFirstWhenThePreferenceAsks) {
    struct Case {
        std::string label;
        bool stopWatcher;
        bool all; // the kill-all action, else the first row's kill
        bool force;
        std::vector<std::pair<int32_t, int>> sent; // in order
    };
    // In "kill all on", watcher 90 serves both 100 and 101 but gets one signal, and 103 has no
    // watcher to stop. Force turns the watcher's signal into SIGKILL as well.
    const std::vector<Case> cases = {
        {"off", false, false, false, {{100, SIGTERM}}},
        {"on", true, false, false, {{90, SIGTERM}, {100, SIGTERM}}},
        {"on, forced", true, false, true, {{90, SIGKILL}, {100, SIGKILL}}},
        {"kill all off",
         false,
         true,
         false,
         {{100, SIGTERM}, {101, SIGTERM}, {102, SIGTERM}, {103, SIGTERM}}},
        // Each watcher once, all before their servers; a row that is no target keeps its own.
        {"kill all on",
         true,
         true,
         false,
         {{90, SIGTERM},
          {91, SIGTERM},
          {100, SIGTERM},
          {101, SIGTERM},
          {102, SIGTERM},
          {103, SIGTERM}}},
    };
    for (const auto& c : cases) {
        // A new machine for each case starts with no signals recorded.
        FakeMachine machine;
        TarnwickViewModel model(machine.dependencies());
        model.settings().setStopWatcherOnKill(c.stopWatcher);
        // Not a development server, so kill-all passes it by. Its watcher 92 must not turn up in
        // the list either.
        auto other = watchedRow(200, 9000, 92);
        other.isDevelopmentProcess = false;
        model.navigation().setProcesses({watchedRow(100, 3000, 90), watchedRow(101, 3001, 90),
                                         watchedRow(102, 3002, 91),
                                         watchedRow(103, 3003, std::nullopt), other});
        if (c.all)
            model.actions().killAllVisibleDevServers();
        else
            model.actions().kill(model.navigation().processes().front(), c.force);
        EXPECT_EQ(machine.signaller->sent, c.sent) << c.label;
    }
}

TEST(WatcherKill, AServerUnderAWatcherComesBackUnlessTheWatcherIsStoppedFirst) {
    // The model's timers and the waits need a Qt application. In the test above FakeMachine makes
    // sure of one; here nothing else does.
    application();
    for (const bool stopWatcher : {false, true}) {
        SCOPED_TRACE(stopWatcher ? "stopping the watcher" : "the server alone");
        TempDir folder;
        auto d = systemDependencies(systemParts());
        // A folder of its own keeps the test away from the user's real preferences.
        d.preferencesPath = folder.str() + "/preferences.json";
        d.rescanDelay = 0.05;
        TarnwickViewModel model(d);
        model.settings().setShowAll(true);
        model.settings().setStopWatcherOnKill(stopWatcher);
        WatchedListener watched(freePort());
        // Looks up by port, since the pid changes with a restart, and returns a copy that outlives
        // the next scan's list.
        auto rowOnPort = [&]() -> std::optional<PortProcess> {
            for (const auto& row : model.navigation().processes())
                if (row.port == watched.port()) return row;
            return std::nullopt;
        };
        // The server and its watcher take a moment to come up, so scan again until the row shows
        // both.
        ASSERT_EVENTUALLY(scanOnce(model) && rowOnPort() && rowOnPort()->watcher);
        const PortProcess first = *rowOnPort();
        EXPECT_EQ(first.watcher->pid, watched.watcher().pid());
        EXPECT_EQ(first.watcher->name, "nodemon");

        model.actions().kill(first, false);
        if (!stopWatcher) {
            // The port alone would prove nothing, as the old row may still be listed. Only another
            // pid shows a restart.
            ASSERT_EVENTUALLY(scanOnce(model) && rowOnPort() && rowOnPort()->pid != first.pid)
                << "the watcher starts the server again, under a new pid";
            ASSERT_TRUE(rowOnPort()->watcher);
            EXPECT_EQ(rowOnPort()->watcher->pid, watched.watcher().pid());
            EXPECT_TRUE(hasEnded(first.pid));
            EXPECT_TRUE(watched.watcher().isRunning());
        } else {
            // The wait status tells a death by signal from an ordinary exit, so this shows that
            // the panel's SIGTERM ended the watcher.
            const auto status = watched.watcher().wait(10);
            ASSERT_TRUE(status && WIFSIGNALED(*status)) << "the watcher ends";
            EXPECT_EQ(WTERMSIG(*status), SIGTERM);
            EXPECT_TRUE(eventually([&] { return hasEnded(first.pid); })) << "and its server";
            // Watcher and server have both ended by now, so no new row can take the port.
            EXPECT_EVENTUALLY(scanOnce(model) && !rowOnPort());
        }
    }
}

} // namespace
} // namespace tarnwick
