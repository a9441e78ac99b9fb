/*
 * Checks that a container takes over the row of the host process listening on its published port,
 * and that kills and logs then go by the container and not by that process. The fixture scripts an
 * engine with a web container, whose port a real listener holds, and a database container with no
 * process behind its port. Rows appear only through a scan, so each test scans first and then
 * looks them up with rowOn(). Kills and log requests finish in the background, so their effects
 * are awaited.
 */
#include "state/TarnwickViewModel.hpp"

#include "base/UnixHttpClient.hpp"
#include "discovery/EngineContainerSource.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/NativeSocketSource.hpp"
#include "state/ContainerTargets.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/support/FakeContainerEngine.hpp"
#include "tests/support/FakeMachine.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TestListener.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

// Both have to match the ids in containers.json: the request paths are built from them, and a
// count of 0 for an id the engine never listed would prove nothing.
constexpr const char* kWebId = "3f4e1a9b2c7d8e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f";
constexpr const char* kDbId = "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d9c8b";

// The view model over this machine's sockets and /proc, a stand-in engine, and a real
// listener in the place of the engine's port forwarder on the web container's port.
class ContainerActionsTest : public ::testing::Test {
protected:
    ContainerActionsTest() {
        // The listener's port is known only at run time, so it is filled into the fixture's text
        // here. The members are already constructed when this body runs.
        engine.answer(
            "GET /containers/json", 200,
            dockerFixture("containers.json", {{"WEB_PORT", std::to_string(forwarder.ports.at(0))},
                                              {"DB_PORT", std::to_string(dbPort)},
                                              {"PROJECT", "/home/dev/shop"}}));
        for (const char* id : {kWebId, kDbId}) {
            // An ordinary kill uses stop, where t=10 gives the container ten seconds to end by
            // itself, and a forced one uses kill. The query is part of the text that the tests
            // count by.
            engine.answer("POST /containers/" + std::string(id) + "/stop?t=10", 204, "");
            engine.answer("POST /containers/" + std::string(id) + "/kill", 204, "");
        }
        std::vector<ContainerEngine> engines;
        engines.emplace_back("docker", std::make_shared<UnixHttpClient>(engine.path()));
        // Only the parts set below replace those of the fake machine. Its signaller stays, which
        // records the signals that the tests look through.
        auto d = machine.dependencies();
        d.system.discovery.sockets = std::make_shared<NativeSocketSource>();
        d.system.discovery.info = info;
        // The lambda holds its own shared pointer, so it does not depend on the fixture's member.
        d.system.discovery.workingDirectory = [info = info](int32_t pid) {
            return info->workingDirectory(pid);
        };
        d.system.discovery.containers = std::make_shared<EngineContainerSource>(std::move(engines));
        // Called from a worker thread, hence the lock. It records the request in place of opening
        // a terminal.
        d.system.followContainerLog = [this](const ContainerInfo& container,
                                             const std::optional<std::string>& cwd) {
            std::lock_guard lock(followMutex);
            followed.emplace_back(container, cwd);
        };
        model = std::make_unique<TarnwickViewModel>(d);
        // The database container belongs to no project, and the tests need its row listed too.
        model->settings().setShowAll(true);
    }

    // Returns a copy of the first match, so a test can go on using a row after a kill has dropped
    // it from the list.
    std::optional<PortProcess> rowOn(int64_t port) const {
        for (const auto& row : model->navigation().processes())
            if (row.port == port) return row;
        return std::nullopt;
    }

    // Members are constructed in this order: HOME is set before anything can read it, and the
    // folder exists before the engine puts its socket there.
    ScopedEnvironment home{"HOME", "/home/dev"};
    TempDir folder;
    FakeContainerEngine engine{folder.str() + "/docker.sock"};
    // Port 0 lets the system choose a free port, which `ports` then tells.
    TestListener forwarder = startListener({"0"});
    // Published with no host process, as when the engine forwards in the kernel.
    int64_t dbPort = 1;
    FakeMachine machine;
    std::shared_ptr<LinuxProcessInfo> info = std::make_shared<LinuxProcessInfo>();
    std::mutex followMutex;
    std::vector<std::pair<ContainerInfo, std::optional<std::string>>> followed;
    // Declared last and so destroyed first, while the mutex and the list that its callback uses
    // still exist.
    std::unique_ptr<TarnwickViewModel> model;
};

TEST_F(ContainerActionsTest, TheForwardersPortShowsTheContainer) {
    ASSERT_EQ(forwarder.pids.size(), 1U);
    ASSERT_TRUE(scanOnce(*model));
    const auto web = rowOn(forwarder.ports[0]);
    ASSERT_TRUE(web);
    ASSERT_TRUE(web->container);
    EXPECT_EQ(web->container->name, "shop-web-1");
    EXPECT_EQ(web->pid, forwarder.pids[0]) << "the forwarder's pid keeps the id stable";
    EXPECT_EQ(web->displayName, "shop / web");
    EXPECT_EQ(web->command, "node:20-alpine");
    EXPECT_EQ(web->cwd, "/home/dev/shop");
    EXPECT_TRUE(web->isDevelopmentProcess);
    const auto db = rowOn(dbPort);
    ASSERT_TRUE(db);
    // No host process listens there, so the row has pid 0 and is known from the engine alone.
    EXPECT_EQ(db->pid, 0);
    EXPECT_EQ(db->displayName, "pg-scratch");
    size_t onPort = 0;
    for (const auto& row : model->navigation().processes())
        onPort += row.port == forwarder.ports[0];
    EXPECT_EQ(onPort, 1U) << "no second row for the forwarder";

    model->actions().showTerminal(*web);
    // The log's terminal starts on a worker.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The lock is held only for each look, so the worker can add its entry between two
            // polls.
            std::lock_guard lock(followMutex);
            return !followed.empty();
        },
        kWaitMs));
    std::lock_guard lock(followMutex);
    ASSERT_EQ(followed.size(), 1U);
    EXPECT_EQ(followed[0].first, *web->container);
    EXPECT_EQ(followed[0].second, "/home/dev/shop");
    EXPECT_TRUE(machine.focusesOnce(0).empty()) << "a container has no terminal to bring forward";
}

TEST_F(ContainerActionsTest, KillStopsTheContainerAndNeverSignalsTheForwarder) {
    ASSERT_TRUE(scanOnce(*model));
    const auto web = rowOn(forwarder.ports.at(0));
    ASSERT_TRUE(web && web->container);

    model->actions().kill(*web, false);
    // The row goes before the engine has answered; the request itself is awaited next.
    EXPECT_FALSE(rowOn(web->port)) << "dropped at once";
    EXPECT_EVENTUALLY_EQ(engine.count("POST /containers/" + std::string(kWebId) + "/stop?t=10"),
                         1U);
    // The fake engine lists it still: once the stop has ended, a scan shows it again.
    ASSERT_EVENTUALLY(rowOn(web->port).has_value());
    // The row is looked up anew, since the scan has made a new one.
    model->actions().kill(*rowOn(web->port), true);
    EXPECT_EVENTUALLY_EQ(engine.count("POST /containers/" + std::string(kWebId) + "/kill"), 1U);

    // Kill-all takes the container rows along, each container once.
    ASSERT_EVENTUALLY(rowOn(web->port).has_value());
    // Read before the kill, which takes these rows out of the list.
    const auto targets = model->actions().killAllTargets();
    EXPECT_EQ(eachContainerOnce(targets).size(), 1U) << "only the web container is a project's";
    model->actions().killAllVisibleDevServers();
    EXPECT_FALSE(rowOn(web->port)) << "dropped at once";
    // The total since the start: one stop from the first kill and one from kill-all. The forced
    // kill went to the other path and is not counted here.
    EXPECT_EVENTUALLY_EQ(engine.count("POST /containers/" + std::string(kWebId) + "/stop?t=10"),
                         2U);

    EXPECT_TRUE(forwarder.process->isRunning());
    // The signaller only records, so a signal meant for the forwarder would not end it; the check
    // that it still runs needs this look at the record.
    for (const auto& [pid, signal] : machine.signaller->sent)
        EXPECT_NE(pid, forwarder.pids[0]) << "signal " << signal;
    EXPECT_EQ(engine.count("POST /containers/" + std::string(kDbId) + "/stop?t=10"), 0U);
}

TEST_F(ContainerActionsTest, WithoutAnEngineTheForwarderIsAnOrdinaryRow) {
    // Set before the first scan, so the model never learns of a container.
    engine.setMode(FakeContainerEngine::Mode::garbage);
    ASSERT_TRUE(scanOnce(*model));
    const auto row = rowOn(forwarder.ports.at(0));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->container);
    EXPECT_EQ(row->pid, forwarder.pids.at(0));
    // With no process on the host, this port was known only through the engine's list.
    EXPECT_FALSE(rowOn(dbPort));
}

} // namespace
} // namespace tarnwick
