/*
 * Checks the process queries first against a fixture folder laid out like /proc, then against real
 * children and this very process. The fixtures pin exact values and malformed input; the live
 * tests bracket a reading between two clocks or compare it with ps, because their values can't be
 * known beforehand. Expected times and sizes are computed from this machine's tick rate and page
 * size, so the same fixtures hold where these differ.
 */
#include "discovery/linux/LinuxProcessInfo.hpp"

#include "base/ProgramRunner.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <condition_variable>
#include <ctime>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <thread>

using namespace tarnwick;
using tarnwick::testing::TempDir;
using tarnwick::testing::TestProcess;

namespace {

const std::string kFixtures = TARNWICK_FIXTURES "/proc";
// Start and CPU times in stat are counted in these ticks. At 100 ticks a second, 12345 ticks after
// boot are 123 whole seconds, so a boot time of 1700000000 gives a start at 1700000123.
const uint64_t kTicks = static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
const uint64_t kPage = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));

// The kernel's tty_nr encoding of a device.
uint64_t ttyNr(unsigned major, unsigned minor) {
    // The low eight bits of the minor number come first, then the major, and the rest of the minor
    // goes from bit 20 up. For 136 and 300 that is 44 + 34816 + 1048576 = 1083436; a minor below
    // 256 leaves the top part zero.
    return (minor & 0xff) | (major << 8) | ((minor & ~0xffu) << 12);
}

TEST(LinuxProcessInfo, ReadsStatFixtures) {
    const LinuxProcessInfo info(kFixtures);
    struct Case {
        int32_t pid;
        std::optional<BsdInfo> expected;
    };
    const std::vector<Case> cases = {
        {100, BsdInfo{1, "node", ttyNr(136, 3), 1700000000 + 12345 / kTicks, 12345}},
        // Spaces, parentheses and a newline: the name ends at the last ")".
        {200, BsdInfo{100, "we ird) (x\n)", 0, 1700000000 + 250 / kTicks, 250}},
        {300, std::nullopt}, // stat without fields
        {400, std::nullopt}, // no stat at all
        {500, BsdInfo{1, std::string(127, 'x'), ttyNr(4, 65), 1700000000 + 100 / kTicks, 100}},
        {999, std::nullopt}, // no such process
        {0, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = info.bsdInfo(c.pid);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.pid;
        if (!got) continue;
        EXPECT_EQ(got->parentPid, c.expected->parentPid) << c.pid;
        EXPECT_EQ(got->name, c.expected->name) << c.pid;
        EXPECT_EQ(got->ttyDevice, c.expected->ttyDevice) << c.pid;
        EXPECT_EQ(got->startSeconds, c.expected->startSeconds) << c.pid;
        EXPECT_EQ(got->startTicks, c.expected->startTicks) << c.pid;
    }
}

TEST(LinuxProcessInfo, ReadsCounterFixtures) {
    const LinuxProcessInfo info(kFixtures);
    struct Case {
        int32_t pid;
        ProcessCounters expected;
    };
    // The fields are CPU nanoseconds, resident bytes, start second and wakeups. At 100 ticks a
    // second, 200 ticks are 2'000'000'000 ns; multiplying before dividing loses the least to
    // rounding at other tick rates.
    const std::vector<Case> cases = {
        // Wakeups sum the threads (5 + 11), not the process's own line (7).
        {100, {200 * 1'000'000'000ULL / kTicks, 512 * kPage, 1700000000 + 12345 / kTicks, 16}},
        // No task folder: the process's own line.
        {200, {10 * 1'000'000'000ULL / kTicks, 25 * kPage, 1700000000 + 250 / kTicks, 9}},
        // Unreadable stat: no CPU, memory or start, though the status still answers.
        {300, {0, 0, 0, 3}},
        {400, {}},
        {999, {}},
    };
    for (const auto& c : cases) {
        const auto got = info.counters(c.pid);
        EXPECT_EQ(got.cpuTimeNs, c.expected.cpuTimeNs) << c.pid;
        EXPECT_EQ(got.residentBytes, c.expected.residentBytes) << c.pid;
        EXPECT_EQ(got.startSeconds, c.expected.startSeconds) << c.pid;
        EXPECT_EQ(got.idleWakeups, c.expected.idleWakeups) << c.pid;
        // A lone reading leaves out what only a later reading's difference uses.
        const auto instant = info.instantCounters(c.pid);
        EXPECT_EQ(instant.cpuTimeNs, c.expected.cpuTimeNs) << c.pid;
        EXPECT_EQ(instant.residentBytes, c.expected.residentBytes) << c.pid;
        EXPECT_EQ(instant.startSeconds, c.expected.startSeconds) << c.pid;
        EXPECT_EQ(instant.idleWakeups, 0u) << c.pid;
    }
}

TEST(LinuxProcessInfo, StartTimesFollowABootTimeThatMoves) {
    // Setting the wall clock moves the kernel's boot time by the same step; the tray runs for
    // weeks, so a boot time read once would put every later start off by the step.
    TempDir root;
    root.write("stat", "cpu  1 2 3 4\nbtime 1700000000\nprocesses 9\n");
    root.write("100/stat", *tarnwick::testing::readFile(kFixtures + "/100/stat"));
    // Built once before the change, since a new object would read the new boot time anyway and
    // prove nothing.
    const LinuxProcessInfo info(root.str());
    const uint64_t started = 1700000000 + 12345 / kTicks;
    ASSERT_EQ(info.bsdInfo(100)->startSeconds, started);
    ASSERT_EQ(info.counters(100).startSeconds, started);

    root.write("stat", "cpu  1 2 3 4\nbtime 1700003600\nprocesses 9\n"); // an hour ahead
    // The new boot time need not show in the first query. The wait ends at any change, and the
    // checks after it demand the exact step.
    tarnwick::testing::eventually([&] { return info.bsdInfo(100)->startSeconds != started; });
    EXPECT_EQ(info.bsdInfo(100)->startSeconds, started + 3600);
    EXPECT_EQ(info.counters(100).startSeconds, started + 3600);
    EXPECT_EQ(info.bsdInfo(100)->startTicks, 12345u) << "the ticks since boot stay as they are";
}

TEST(LinuxProcessInfo, ReadsProcessTableAndLinkFixtures) {
    const LinuxProcessInfo info(kFixtures);
    struct Case {
        int32_t pid;
        std::optional<std::pair<int32_t, std::string>> table;
        std::optional<std::string> executable;
        std::optional<std::string> directory;
    };
    // A deleted executable still yields its path, while a deleted working directory yields
    // nothing. Pid 300 has a parent and a name here although bsdInfo gives nothing for it, so this
    // query must not depend on the stat fields.
    const std::vector<Case> cases = {
        {100, {{1, "node"}}, "/usr/bin/node", std::nullopt}, // both deleted
        {200, {{100, "we ird) (x\n)"}}, "/opt/we ird/bin/serve", "/home/dev/we ird"},
        {300, {{42, "odd\\name\n"}}, std::nullopt, std::nullopt},
        {400, std::nullopt, std::nullopt, std::nullopt},
        {999, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto table = info.processTable(c.pid);
        ASSERT_EQ(table.has_value(), c.table.has_value()) << c.pid;
        if (table) {
            EXPECT_EQ(table->parentPid, c.table->first) << c.pid;
            EXPECT_EQ(table->name, c.table->second) << c.pid;
        }
        EXPECT_EQ(info.executablePath(c.pid), c.executable) << c.pid;
        EXPECT_EQ(info.workingDirectory(c.pid), c.directory) << c.pid;
    }
}

TEST(LinuxProcessInfo, NamesTerminalDevices) {
    const LinuxProcessInfo info;
    // Majors 136 to 143 continue one pts numbering with 256 minors each: 137 and 5 give 256 + 5 =
    // 261, and 143 and 255 give 7 * 256 + 255 = 2047. Under major 4, minors from 64 up are serial
    // lines counted from zero, so 70 is ttyS6. An unknown device has no name, and neither has
    // device 0.
    const std::vector<std::pair<uint64_t, std::optional<std::string>>> cases = {
        {ttyNr(136, 0), "pts/0"},        {ttyNr(136, 3), "pts/3"},
        {ttyNr(137, 5), "pts/261"},      {ttyNr(143, 255), "pts/2047"},
        {ttyNr(136, 300), "pts/300"},    {ttyNr(4, 1), "tty1"},
        {ttyNr(4, 63), "tty63"},         {ttyNr(4, 64), "ttyS0"},
        {ttyNr(4, 70), "ttyS6"},         {ttyNr(1, 3), "null"}, // looked up under /dev
        {ttyNr(250, 251), std::nullopt}, {0, std::nullopt},
    };
    for (int round = 0; round < 2; ++round) // the second round answers from the cache
        for (const auto& [device, name] : cases)
            EXPECT_EQ(info.deviceName(device), name) << device;
}

// Seconds since 1970 of ps's "lstart" for `pid`, read in the C locale.
std::optional<time_t> psStart(pid_t pid) {
    const auto out = program::capture(
        "/usr/bin/env", {"LC_ALL=C", "ps", "-o", "lstart=", "-p", std::to_string(pid)});
    if (!out) return std::nullopt;
    std::tm tm{};
    if (!strptime(out->c_str(), " %a %b %d %H:%M:%S %Y", &tm)) return std::nullopt;
    // Lets mktime work out whether daylight saving applied; the zero left by the initialiser could
    // put a summer time off by an hour.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

TEST(LinuxProcessInfo, ReadsRealChild) {
    TempDir dir;
    const auto folder = dir.path() / "work dir";
    std::filesystem::create_directory(folder);
    const time_t before = time(nullptr);
    // Its own session: no terminal.
    TestProcess child({"/bin/sleep", "30"}, {.directory = folder.string(), .newSession = true});
    const time_t after = time(nullptr);
    ASSERT_GT(child.pid(), 0);
    const LinuxProcessInfo info;

    const auto bsd = info.bsdInfo(child.pid());
    ASSERT_TRUE(bsd);
    EXPECT_EQ(bsd->parentPid, getpid());
    EXPECT_EQ(bsd->name, "sleep");
    EXPECT_EQ(bsd->ttyDevice, 0u);
    // btime and the start ticks are both whole numbers cut down: up to two seconds early.
    EXPECT_GE(static_cast<time_t>(bsd->startSeconds), before - 2);
    EXPECT_LE(static_cast<time_t>(bsd->startSeconds), after);
    const auto ps = psStart(child.pid());
    ASSERT_TRUE(ps);
    // ps may round the start differently, hence a second either way.
    EXPECT_LE(std::abs(*ps - static_cast<time_t>(bsd->startSeconds)), 1);
    // The equals signs leave out the column headings, so the first word is the parent pid.
    const auto psFields =
        program::capture("/bin/ps", {"-o", "ppid=,comm=", "-p", std::to_string(child.pid())});
    ASSERT_TRUE(psFields);
    std::istringstream fields(*psFields);
    int psParent = 0;
    std::string psName;
    fields >> psParent >> psName;
    EXPECT_EQ(psParent, bsd->parentPid);
    EXPECT_EQ(psName, bsd->name);

    const auto table = info.processTable(child.pid());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->parentPid, getpid());
    EXPECT_EQ(table->name, "sleep");

    // The kernel's link names the real file, while /bin/sleep may itself be reached through links.
    EXPECT_EQ(info.executablePath(child.pid()), std::filesystem::canonical("/bin/sleep").string());
    EXPECT_EQ(info.workingDirectory(child.pid()), folder.string());
    const auto counters = info.counters(child.pid());
    EXPECT_EQ(counters.startSeconds, bsd->startSeconds);
    EXPECT_GT(counters.residentBytes, 0u);

    // A removed working directory is no working directory.
    std::filesystem::remove(folder);
    EXPECT_EQ(info.workingDirectory(child.pid()), std::nullopt);

    const pid_t pid = child.pid();
    child.stop();
    // Needs the child reaped and not just dead: a zombie still has its stat file.
    EXPECT_EQ(info.bsdInfo(pid), std::nullopt);
    EXPECT_EQ(info.counters(pid).startSeconds, 0u);
    EXPECT_EQ(info.executablePath(pid), std::nullopt);
}

TEST(LinuxProcessInfo, DeletedExecutableKeepsItsPath) {
    TempDir dir;
    const auto copy = dir.path() / "my sleep";
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    TestProcess child({copy.string(), "30"}, {.newSession = true});
    ASSERT_GT(child.pid(), 0);
    // Removed while it runs: the kernel then appends " (deleted)" to the target of the process's
    // exe link, and the query must give the path without it.
    std::filesystem::remove(copy);
    EXPECT_EQ(LinuxProcessInfo().executablePath(child.pid()), copy.string());
}

TEST(LinuxProcessInfo, CountsThisProcess) {
    const LinuxProcessInfo info;
    // A second thread that sleeps 20 times and then waits: its switches must be counted.
    std::mutex mutex;
    std::condition_variable cv;
    bool slept = false, done = false;
    // This thread has to live until the counters are read, because its entry in the task folder
    // goes when it exits.
    std::thread sleeper([&] {
        for (int i = 0; i < 20; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::unique_lock lock(mutex);
        slept = true;
        cv.notify_all();
        cv.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return slept; });
    }
    // Uses up CPU time so that the comparison below has something to measure; volatile keeps the
    // loop from being optimised away.
    volatile uint64_t spin = 0;
    for (int i = 0; i < 20'000'000; ++i)
        spin = spin + static_cast<uint64_t>(i);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto counters = info.counters(getpid());
    getrusage(RUSAGE_SELF, &after);
    {
        // Set under the mutex: otherwise the change and its notification could fall between the
        // sleeper's test of done and its wait, and join would hang.
        std::lock_guard lock(mutex);
        done = true;
    }
    cv.notify_all();
    sleeper.join();

    EXPECT_GE(counters.idleWakeups, 20u);
    auto ns = [](const rusage& r) {
        return (static_cast<uint64_t>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1'000'000'000) +
               static_cast<uint64_t>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1000;
    };
    // User and system time are each counted in whole ticks, hence two ticks of slack below, 20 ms
    // at 100 ticks a second. The lower bound adds them on the left, because subtracting from a
    // small unsigned value would wrap.
    const uint64_t tick = 1'000'000'000 / kTicks;
    EXPECT_GE(counters.cpuTimeNs + 2 * tick, ns(before));
    EXPECT_LE(counters.cpuTimeNs, ns(after) + 2 * tick);
    EXPECT_GT(counters.residentBytes, 0u);
    EXPECT_GT(counters.startSeconds, 0u);
}

} // namespace
