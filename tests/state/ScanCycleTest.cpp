/*
 * Checks how a scan turns listening sockets into sorted rows, what it caches per process, and when
 * scans start. The fixture feeds a view model from a fake process table and socket lister, and the
 * tests change these between scans to see which rows and cache entries survive. Holding the lister
 * freezes a scan halfway, which makes overlaps with timers and rescans repeatable. The last test
 * swaps in real sockets and process data.
 */
#include "state/TarnwickViewModel.hpp"

#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/NativeSocketSource.hpp"
#include "tests/support/FakeMachine.hpp"
#include "tests/support/RowIds.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TestServers.hpp"

#include <QPointer>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

// Sorting lets the result be compared with a literal list whatever order the map iterates in.
template <typename Map> std::vector<int32_t> keys(const Map& map) {
    std::vector<int32_t> out;
    for (const auto& [pid, _] : map)
        out.push_back(pid);
    std::sort(out.begin(), out.end());
    return out;
}

class ScanCycleTest : public ::testing::Test {
protected:
    // The model already exists when this runs, as it is a member. Filling the fakes now is early
    // enough because they are read when a scan runs.
    void SetUp() override {
        machine.addProcess(10, "node", "/home/dev/shop");
        machine.addProcess(20, "postgres", "/");
        machine.addProcess(30, "node", "/home/dev/gone");
        machine.addProcess(40, "node", "/home/dev/api");
        // Process 30 exits between the listing and its sample.
        machine.table->edit(
            [](FakeProcessTable& t) { return t.processes[30].counters.startSeconds = 0; });
        // The ports are deliberately out of order, so sorted rows prove that the scan sorts. Port
        // 3000 appears for pid 10 before pid 40, which fixes the expected order of the tie.
        machine.sockets->setPorts({{20, "postgres", 5432},
                                   {10, "node", 3001},
                                   {30, "node", 4000},
                                   {10, "node", 3000},
                                   {40, "node", 3000}});
    }

    // The count accumulates over the fixture's life, so an unchanged number after another scan
    // means the cached name was used.
    int lookups(int32_t pid) {
        return machine.table->edit([&](FakeProcessTable& t) { return t.directoryLookups[pid]; });
    }

    // Declared first, so HOME has its test value before the machine and the model are built and
    // keeps it until both are destroyed.
    ScopedEnvironment home{"HOME", "/home/dev"};
    FakeMachine machine;
    TarnwickViewModel model{machine.dependencies()};
};

TEST_F(ScanCycleTest, RowsPerPortWithCachesFilledOncePerProcessAndPruned) {
    // Counts publications from before the first scan, so a list published in several steps would
    // show up as more than one.
    QSignalSpy published(&model.navigation(), &Navigation::processesChanged);
    ASSERT_TRUE(scanOnce(model));

    // The non-development postgres is filtered, process 30 gave no sample; equal ports keep
    // the lister's order.
    EXPECT_EQ(ids(model.navigation().processes()),
              (std::vector<std::string>{"10-3000", "40-3000", "10-3001"}));
    EXPECT_EQ(published.count(), 1) << "one publication per scan";
    EXPECT_FALSE(model.scanCycle().isScanning());
    // The name is the last part of the working directory /home/dev/shop, not the command "node".
    EXPECT_EQ(model.navigation().processes()[0].displayName, "shop");
    EXPECT_EQ(model.navigation().processes()[0].terminal.tty, "pts/10");
    // The three caches hold just the pids that ended up with rows. Pid 10 has two ports but one
    // entry.
    EXPECT_EQ(keys(model.scanCycle().pipeline().nameCache), (std::vector<int32_t>{10, 40}));
    EXPECT_EQ(keys(model.scanCycle().pipeline().terminalCache), (std::vector<int32_t>{10, 40}));
    EXPECT_EQ(keys(model.scanCycle().pipeline().metrics.previous), (std::vector<int32_t>{10, 40}));

    ASSERT_TRUE(scanOnce(model));
    EXPECT_EQ(lookups(10), 1) << "the name cache serves later scans";
    EXPECT_EQ(machine.detections[10], 1) << "the terminal cache serves later scans";
    // Filtered processes get no cache entry, so two scans cost two lookups. The filter itself
    // needs the directory, whereas terminal detection comes after it and is never reached.
    EXPECT_EQ(lookups(20), 2) << "a filtered process is looked up again in every scan";
    EXPECT_EQ(machine.detections[20], 0) << "a filtered process is never inspected further";

    // Show all: the assignment itself starts the scan.
    QSignalSpy finished(&model.scanCycle(), &ScanCycle::scanFinished);
    model.settings().setShowAll(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    // Postgres now passes the filter and comes last, because rows are ordered by port and 5432 is
    // the highest.
    EXPECT_EQ(ids(model.navigation().processes()),
              (std::vector<std::string>{"10-3000", "40-3000", "10-3001", "20-5432"}));

    // Pid 10 is reused by a new process in another folder: nothing of the old one survives.
    machine.table->edit([](FakeProcessTable& t) {
        // The pid stays the same and only the start ticks tell the two processes apart. Caches
        // keyed by pid alone would go on showing "shop".
        t.processes[10].bsd.startTicks += 500;
        t.processes[10].cwd = "/home/dev/other";
        return 0;
    });
    ASSERT_TRUE(scanOnce(model));
    EXPECT_EQ(model.navigation().processes()[0].displayName, "other");
    // One lookup for the old process and one for the new. The show-all scan in between added none.
    EXPECT_EQ(lookups(10), 2);
    EXPECT_EQ(machine.detections[10], 2);

    // No sockets: everything empties.
    machine.sockets->setPorts({});
    ASSERT_TRUE(scanOnce(model));
    EXPECT_TRUE(model.navigation().processes().empty());
    EXPECT_TRUE(model.scanCycle().pipeline().nameCache.empty());
    EXPECT_TRUE(model.scanCycle().pipeline().terminalCache.empty());
    EXPECT_TRUE(model.scanCycle().pipeline().metrics.previous.empty());
}

// Two entry points behave differently while a scan runs: timer ticks give way to it, a requested
// refresh does not. The lister is held so that the first scan cannot end before both have been
// tried.
TEST_F(ScanCycleTest, TimerTicksDuringAScanAreDroppedButRescansRunAtOnce) {
    QSignalSpy finished(&model.scanCycle(), &ScanCycle::scanFinished);
    std::optional<bool> scanningAtFirstEnd;
    QObject::connect(&model.scanCycle(), &ScanCycle::scanFinished, [&] {
        // Records the flag only at the first end, since later scans would overwrite it.
        if (!scanningAtFirstEnd) scanningAtFirstEnd = model.scanCycle().isScanning();
    });
    // 0.02 seconds gives a tick every 20 milliseconds, so several fall within a short hold.
    model.settings().setMetricsInterval(0.02);
    machine.sockets->hold(true);
    model.scanCycle().refresh();
    // Waits until the lister has been entered, so the scan is known to be stuck there and not
    // merely queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.sockets->scans() == 1; }, kWaitMs));
    EXPECT_TRUE(model.scanCycle().isScanning());

    // Fast ticks while the lister is held find the scan running and do nothing.
    QSignalSpy scanningChanges(&model.scanCycle(), &ScanCycle::isScanningChanged);
    model.navigation().setIsMenuOpen(true);
    model.scanCycle().startFastTimer();
    ASSERT_NE(model.scanCycle().fastTimer(), nullptr);
    QSignalSpy ticks(model.scanCycle().fastTimer(), &QTimer::timeout);
    // Calls the timer's path directly as well, so the guard is tested even before the first tick
    // arrives.
    model.scanCycle().periodicRefresh();
    // However loaded the machine, several ticks have come and gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 5; }, kWaitMs));
    // Starting a scan emits this signal even when the flag is already true, as the refresh below
    // shows. A count of zero therefore means no scan was started, not just that the value stayed
    // the same.
    EXPECT_EQ(scanningChanges.count(), 0) << "no tick started a scan";
    EXPECT_FALSE(model.scanCycle().isPeriodicScanRunning());

    // A rescan has no guard: it starts a second scan at once, whose lister runs after the
    // first one's.
    model.scanCycle().refresh();
    EXPECT_EQ(scanningChanges.count(), 1);
    machine.sockets->hold(false);
    // At least two, not exactly two: once the lister is released, the running fast timer may add
    // scans of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 2; }, kWaitMs));
    EXPECT_GE(machine.sockets->scans(), 2);
    // The flag is not a count of running scans, so it can read false while the second one is still
    // under way. An empty optional also compares unequal to false, so a missing record fails here.
    EXPECT_EQ(scanningAtFirstEnd, false) << "the first scan to end clears isScanning";

    // Free of scans, the fast timer's ticks scan again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.sockets->scans() >= 5; }, kWaitMs));
    model.menuDidClose();
    EXPECT_EQ(model.scanCycle().fastTimer(), nullptr);
    EXPECT_FALSE(model.navigation().isMenuOpen());
}

TEST_F(ScanCycleTest, OverlappingScansLookDirectoriesUpOffTheMainThread) {
    QSignalSpy finished(&model.scanCycle(), &ScanCycle::scanFinished);
    // This starts the first of the three scans counted below and, by showing all, brings pid 20
    // into the name cache.
    model.settings().setShowAll(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    ASSERT_TRUE(model.scanCycle().pipeline().nameCache.contains(20));
    // Process 20 stops answering its sample: the next scan to assemble prunes it.
    machine.table->edit(
        [](FakeProcessTable& t) { return t.processes[20].counters.startSeconds = 0; });
    machine.sockets->hold(true);
    // The lister's count is taken relative to now, because the show-all scan has already added to
    // it.
    const int before = machine.sockets->scans();
    model.scanCycle().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.sockets->scans() == before + 1; }, kWaitMs));
    // This one starts while 20 is still cached, and assembles after the first pruned it.
    model.scanCycle().refresh();
    machine.sockets->hold(false);
    // Exactly three ends are expected, one from show-all and two from the refreshes. No timer was
    // started in this test that could add more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 3; }, kWaitMs));
    // The second scan may have counted on the cached name of 20, which is gone by the time it
    // assembles. It must not make up for that with a directory lookup on the main thread, where a
    // slow file system would freeze the interface.
    EXPECT_EQ(machine.mainThreadLookups.load(), 0);
    EXPECT_FALSE(model.scanCycle().pipeline().nameCache.contains(20));
}

TEST_F(ScanCycleTest, MonitoringScansAfterReturningAndTheFastTimerFollowsTheInterval) {
    model.scanCycle().startMonitoring();
    // No event loop has run since the call, so a scan that had started inside startMonitoring
    // would be the only way to a higher count.
    EXPECT_EQ(machine.sockets->scans(), 0) << "the first scan begins after startMonitoring returns";
    ASSERT_NE(model.scanCycle().slowTimer(), nullptr);
    // QTimer intervals are in milliseconds, so this is ten seconds. It does not depend on the
    // metrics interval, which drives the fast timer alone.
    EXPECT_EQ(model.scanCycle().slowTimer()->interval(), 10000);
    EXPECT_TRUE(model.scanCycle().slowTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.navigation().processes().empty(); }, kWaitMs));

    // Panel closed: the interval is only stored.
    model.settings().setMetricsInterval(3);
    EXPECT_EQ(model.scanCycle().fastTimer(), nullptr);

    model.navigation().setIsMenuOpen(true);
    model.scanCycle().startFastTimer();
    ASSERT_NE(model.scanCycle().fastTimer(), nullptr);
    EXPECT_EQ(model.scanCycle().fastTimer()->interval(), 3000);
    // A QPointer turns null when its object is deleted. Comparing raw addresses would not do, as a
    // new timer could be allocated at the old one's address.
    QPointer<const QTimer> first(model.scanCycle().fastTimer());

    model.settings().setMetricsInterval(5);
    // Checked without turning the event loop, so the old timer must be deleted at once and not
    // through deleteLater.
    EXPECT_TRUE(first.isNull()) << "the old fast timer is gone";
    ASSERT_NE(model.scanCycle().fastTimer(), nullptr);
    EXPECT_EQ(model.scanCycle().fastTimer()->interval(), 5000);
    EXPECT_TRUE(model.scanCycle().fastTimer()->isActive());

    model.menuDidClose();
    EXPECT_EQ(model.scanCycle().fastTimer(), nullptr);
    EXPECT_TRUE(model.scanCycle().slowTimer()->isActive()) << "the slow timer keeps running";
}

TEST(ScanCycleOnRealProcesses, ListsARealListenerOnEachOfItsPorts) {
    Listener listener({freePort(), freePort()});
    ASSERT_TRUE(listener.ready());
    auto info = std::make_shared<LinuxProcessInfo>();
    // Terminal detection stays fake, so its calls can be counted per pid even though sockets and
    // process data are real.
    FakeMachine machine;
    auto dependencies = machine.dependencies();
    dependencies.system.discovery.sockets = std::make_shared<NativeSocketSource>();
    dependencies.system.discovery.info = info;
    // The callback captures the shared pointer by value, so it keeps `info` alive for as long as a
    // scan may call it.
    dependencies.system.discovery.workingDirectory = [info](int32_t pid) {
        return info->workingDirectory(pid);
    };
    TarnwickViewModel model(dependencies);
    model.settings().setShowAll(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.navigation().processes().empty(); }, kWaitMs));
    // A second full scan follows the one started by show-all, so the single detection checked
    // below also covers reuse between scans.
    ASSERT_TRUE(scanOnce(model));

    std::vector<int64_t> ports;
    for (const auto& row : model.navigation().processes())
        if (row.pid == listener.pid()) {
            ports.push_back(row.port);
            EXPECT_EQ(row.command, "python3");
            EXPECT_TRUE(row.isDevelopmentProcess);
            EXPECT_TRUE(row.startDate.has_value());
        }
    // Only the expected ports are sorted. The ports collected from the rows are compared as they
    // come, so a wrong row order fails too.
    std::vector<int64_t> expected(listener.ports().begin(), listener.ports().end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);
    EXPECT_EQ(machine.detections[listener.pid()], 1) << "one terminal detection for both ports";
    // Covers the rows of the whole machine, not just the listener's. Equal ports are allowed,
    // since two processes can share a port number on different addresses.
    EXPECT_TRUE(
        std::is_sorted(model.navigation().processes().begin(), model.navigation().processes().end(),
                       [](const PortProcess& a, const PortProcess& b) { return a.port < b.port; }));
}

} // namespace
} // namespace tarnwick
