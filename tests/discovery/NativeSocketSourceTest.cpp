/*
 * Checks the scan that finds listening TCP sockets and their owners from the kernel's own tables,
 * against real listener processes, lsof and fixed text. A typical test starts a helper listener,
 * learns its pids and ports, scans the whole machine and picks out the helper's records. Two kinds
 * of source are tried: a repeated one, which keeps listeners' process folders open between scans,
 * and a lone one, which keeps none. Where two readings of the machine are compared, only the
 * test's own sockets decide, because other programs may start and stop listeners meanwhile.
 */
#include "discovery/linux/NativeSocketSource.hpp"
#include "base/ProgramRunner.hpp"
#include "discovery/ListenAddress.hpp"
#include "discovery/LsofSocketSource.hpp"
#include "discovery/linux/ListenerCommand.hpp"
#include "discovery/linux/OwnerWalk.hpp"
#include "discovery/linux/ProcNetTcp.hpp"
#include "discovery/linux/SockDiag.hpp"
#include "tests/discovery/MachineWideComparison.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/ListeningLoad.hpp"
#include "tests/support/TestListener.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace tarnwick {
namespace {

using testing::startListener;
using testing::TestListener;
using testing::TestProcess;

using PidPort = std::pair<int32_t, int64_t>;
using Scans = NativeSocketSource::Scans;

// The tray's scans, which later ones follow, and a command's lone scan find the same.
constexpr Scans kBothKinds[] = {Scans::repeated, Scans::once};

// Leaves out command and addresses, which lsof may write differently, and as a set makes order and
// repeats irrelevant.
std::set<PidPort> pidPorts(const std::vector<ListeningPort>& ports) {
    std::set<PidPort> pairs;
    for (const ListeningPort& port : ports)
        pairs.insert({port.pid, port.port});
    return pairs;
}

// lsof's p and n lines, read just far enough to compare with.
std::set<PidPort> lsofPidPorts() {
    std::set<PidPort> pairs;
    // -nP keeps hosts and ports as numbers, which the conversion of the port below needs, and
    // -sTCP:LISTEN leaves out connected sockets.
    auto output =
        program::capture("/usr/bin/lsof", {"-nP", "-iTCP", "-sTCP:LISTEN", "+c0", "-Fpcn"});
    // Without lsof's output the set stays empty, and the comparison then reports the test's own
    // listeners as missing on this side.
    if (!output) return pairs;
    int32_t pid = 0;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) {
        // A p line holds for all n lines up to the next one, so the pid is carried from line to
        // line.
        if (line.starts_with("p"))
            pid = std::stoi(line.substr(1));
        else if (line.starts_with("n") && line.rfind(':') != std::string::npos)
            pairs.insert({pid, std::stoll(line.substr(line.rfind(':') + 1))});
    }
    return pairs;
}

// Where the tests' listener listens by default: IPv4's loopback and IPv6's every address.
std::vector<std::string> defaultAddresses(int64_t port) {
    // The order matters because whole vectors are compared: '1' sorts before '[', as addAddress()
    // keeps its lists.
    return {"127.0.0.1:" + std::to_string(port), "[::]:" + std::to_string(port)};
}

// Where it listens with --loopback: on both loopback addresses.
std::vector<std::string> loopbackAddresses(int64_t port) {
    return {"127.0.0.1:" + std::to_string(port), "[::1]:" + std::to_string(port)};
}

// Keeps the order of the scan, so callers can also check the order of one process's ports.
std::vector<ListeningPort> recordsOf(const std::vector<ListeningPort>& all, int32_t pid) {
    std::vector<ListeningPort> mine;
    std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                 [&](const ListeningPort& p) { return p.pid == pid; });
    return mine;
}

TEST(NativeSocketSource, FindsEveryWorkerOfAPreforkingListenerWithItsPortsInOrder) {
    // The parent and its three workers make four pids. All of them hold the same two sockets, so
    // each has to be listed with both ports.
    TestListener listener = startListener({"--workers", "3", "0", "0"});
    ASSERT_EQ(listener.ports.size(), 2U);
    ASSERT_EQ(listener.pids.size(), 4U);

    for (const Scans scans : kBothKinds) {
        auto found = NativeSocketSource("/proc", 4, scans).scan();

        for (int32_t pid : listener.pids) {
            std::vector<ListeningPort> expected;
            for (int64_t port : listener.ports)
                expected.push_back({pid, "tarnwick_test_listener", port, defaultAddresses(port)});
            EXPECT_EQ(recordsOf(found, pid), expected) << "pid " << pid;
        }
        // Only the order of pids is checked here; the order of ports within a pid was compared
        // above.
        EXPECT_TRUE(std::is_sorted(
            found.begin(), found.end(),
            [](const ListeningPort& a, const ListeningPort& b) { return a.pid < b.pid; }));
    }
}

TEST(NativeSocketSource, FindsPythonHttpServer) {
    // -u turns off Python's output buffering, so the line with the port arrives through the pipe
    // at once. The kernel picks the port, and this line is where the test learns it.
    TestProcess python({"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"},
                       testing::piped());
    auto line = python.readLine();
    ASSERT_TRUE(line.has_value());
    // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
    size_t at = line->find(" port ");
    ASSERT_NE(at, std::string::npos) << *line;
    // 6 is the length of " port ", and the conversion stops at the space after the digits.
    int64_t port = std::stoll(line->substr(at + 6));

    auto found = recordsOf(NativeSocketSource().scan(), python.pid());
    EXPECT_EQ(found, (std::vector<ListeningPort>{
                         {python.pid(), "python3", port, {"127.0.0.1:" + std::to_string(port)}}}));
}

// An empty argv0 or kernelName leaves that name alone. kernelName is passed on with --name, with
// which the listener renames itself.
struct CommandCase {
    std::string label;
    std::string executableName; // the listener is run through a link of this name
    std::optional<std::string> argv0;
    std::optional<std::string> kernelName;
    std::string expected;
};

TEST(NativeSocketSource, KeepsCommandNamesBeyondTheKernelsFifteenBytes) {
    // The kernel keeps 15 bytes of a name, so one of exactly 15 may have been cut. Then the last
    // path part of argv[0] is taken if it begins with that name: next-server-v14 becomes
    // next-server-v14.1. The name short has 5 bytes, was not cut and stays, although argv[0] is
    // longer. A byte that is not UTF-8 becomes U+FFFD.
    std::vector<CommandCase> cases{
        {"long executable name",
         "tarnwick-long-listener-name",
         {},
         {},
         "tarnwick-long-listener-name"},
        {"argv0 with a folder",
         "tarnwick_test_listener",
         "/opt/x/tarnwick_test_listener",
         {},
         "tarnwick_test_listener"},
        {"renamed to 15 bytes, argv0 extends it", "tarnwick_test_listener", "next-server-v14.1",
         "next-server-v14", "next-server-v14.1"},
        {"renamed to 15 bytes, argv0 differs",
         "tarnwick_test_listener",
         {},
         "abcdefghijklmno",
         "abcdefghijklmno"},
        {"short kernel name", "tarnwick_test_listener", "short-and-more", "short", "short"},
        {"invalid UTF-8", "tarnwick_test_listener", {}, "bad\xff", "bad\xEF\xBF\xBD"},
    };
    // The pid in the folder's name keeps test processes that run at the same time apart.
    auto folder =
        std::filesystem::temp_directory_path() / ("tarnwick-command-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // As a local object it removes the folder even when a failed ASSERT leaves the test early.
    struct Cleanup {
        std::filesystem::path path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{folder};

    for (const CommandCase& c : cases) {
        auto link = folder / c.executableName;
        // Several cases share one executable name, and creating a link that already exists would
        // throw.
        if (!std::filesystem::exists(link))
            std::filesystem::create_symlink(testing::listenerPath(), link);
        std::vector<std::string> arguments;
        if (c.kernelName) arguments = {"--name", *c.kernelName};
        arguments.push_back("0");
        TestListener listener = startListener(arguments, link.string(), c.argv0);
        ASSERT_EQ(listener.ports.size(), 1U) << c.label;
        auto found = recordsOf(NativeSocketSource().scan(), listener.pids[0]);
        EXPECT_EQ(found,
                  (std::vector<ListeningPort>{{listener.pids[0], c.expected, listener.ports[0],
                                               defaultAddresses(listener.ports[0])}}))
            << c.label;
    }
}

TEST(ListenerCommand, TakesArgvZeroOnlyWhereTheKernelCutTheName) {
    struct Case {
        std::string comm;
        std::string cmdline;
        std::string expected;
    };
    // The lengths are given because the text contains NUL bytes, as the kernel puts them between
    // arguments; without a length the string would end at the first. The newline after comm does
    // not count towards the 15 bytes. Only argv[0] is considered: with node in front, the fuller
    // name in the second argument is ignored.
    std::vector<Case> cases{
        {"node\n", std::string("node\0server.js\0", 15), "node"},
        {"next-server (v1\n", std::string("next-server (v14.1.0)\0", 22), "next-server (v14.1.0)"},
        {"next-server (v1", std::string("/usr/bin/next-server (v14.1.0)\0--x\0", 35),
         "next-server (v14.1.0)"},
        {"next-server (v1", "", "next-server (v1"},
        {"next-server (v1", std::string("node\0next-server (v14.1.0)\0", 27), "next-server (v1"},
        // argv[0] equal to comm: nothing to gain.
        {"abcdefghijklmno", "abcdefghijklmno", "abcdefghijklmno"},
        {"ab\xff", "", "ab\xEF\xBF\xBD"},
        {"abcdefghijklmno", "abcdefghijklmno\xfe", "abcdefghijklmno\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listenerCommand(c.comm, c.cmdline), c.expected) << c.comm;
}

std::string describePidPort(const PidPort& p) {
    return std::to_string(p.first) + " " + std::to_string(p.second);
}

// With TARNWICK_TEST_LOAD, beside a load of listeners of the benchmarks' shapes, every one
// of which must agree too.
TEST(NativeSocketSource, AgreesWithLsof) {
    const auto load = testing::ListeningLoad::fromEnvironment();
    if (load) {
        ASSERT_TRUE(load->ready()) << load->describe();
    }
    TestListener a = startListener({"--workers", "2", "0", "0", "0"});
    TestListener b = startListener({"--any", "0"});
    // Two workers and their parent make three pids.
    ASSERT_EQ(a.pids.size(), 3U);
    ASSERT_EQ(b.ports.size(), 1U);
    // Agreement is decided by these pids alone; a difference in other processes' records may come
    // from their starting or ending between the two reads.
    std::set<int32_t> own = load ? load->pids() : std::set<int32_t>{};
    own.insert(a.pids.begin(), a.pids.end());
    own.insert(b.pids.begin(), b.pids.end());
    for (const Scans scans : kBothKinds) {
        // Created outside the reading, so when the comparison reads again, the repeated kind goes
        // on from its earlier scan.
        NativeSocketSource source("/proc", 4, scans);
        auto comparison = testing::compareMachineWide<PidPort>(
            [&] { return std::pair(pidPorts(source.scan()), lsofPidPorts()); },
            [&](const PidPort& p) { return own.contains(p.first); });
        EXPECT_TRUE(comparison.agrees)
            << "only in one of them:\n"
            << testing::describeRecords(comparison.differing, describePidPort);
        // Both sides would also agree if both missed the listeners, so known pairs are looked up
        // in each. The last worker with the last port shows that neither list breaks off early.
        EXPECT_TRUE(comparison.first.contains({a.pids[2], a.ports[2]}));
        EXPECT_TRUE(comparison.first.contains({b.pids[0], b.ports[0]}));
        EXPECT_TRUE(comparison.second.contains({a.pids[2], a.ports[2]}));
    }
}

// One server on every address and one on loopback only: each source names the addresses that
// make the first reachable from other machines and keep the second local.
TEST(NativeSocketSource, EverySourceNamesTheAddressesAServerListensOn) {
    TestListener exposed = startListener({"--any", "0"});
    TestListener local = startListener({"--loopback", "0"});
    ASSERT_EQ(exposed.ports.size(), 1U);
    ASSERT_EQ(local.ports.size(), 1U);
    const std::string wide = std::to_string(exposed.ports[0]);
    const std::string narrow = std::to_string(local.ports[0]);

    // Gathers the addresses through addAddress(), so two tables that list their sockets in
    // different orders still give equal results.
    auto addressesIn = [](const std::vector<ListeningSocketEntry>& table, int64_t port) {
        std::vector<std::string> found;
        for (const auto& socket : table)
            if (socket.port == port) addAddress(found, socket.address);
        return found;
    };
    const auto netlink = sockDiagListeningSockets();
    const auto procNet = readProcNetTcp("/proc");
    ASSERT_TRUE(netlink.has_value());
    ASSERT_TRUE(procNet.has_value());
    // These tables know sockets but not their owners, so rows are picked by port. Both have to
    // write the same address in the same way.
    for (const auto* table : {&*netlink, &*procNet}) {
        EXPECT_EQ(addressesIn(*table, exposed.ports[0]),
                  (std::vector<std::string>{"0.0.0.0:" + wide, "[::]:" + wide}));
        EXPECT_EQ(addressesIn(*table, local.ports[0]), loopbackAddresses(local.ports[0]));
    }

    const auto native = NativeSocketSource().scan();
    const auto wideRecords = recordsOf(native, exposed.pids[0]);
    const auto narrowRecords = recordsOf(native, local.pids[0]);
    // The IPv4 and the IPv6 socket share pid and port, so they become one record with two
    // addresses.
    ASSERT_EQ(wideRecords.size(), 1U);
    ASSERT_EQ(narrowRecords.size(), 1U);
    EXPECT_EQ(wideRecords[0].addresses,
              (std::vector<std::string>{"0.0.0.0:" + wide, "[::]:" + wide}));
    EXPECT_TRUE(isExposed(wideRecords[0].addresses));
    EXPECT_EQ(narrowRecords[0].addresses, loopbackAddresses(local.ports[0]));
    EXPECT_FALSE(isExposed(narrowRecords[0].addresses));

    // lsof writes both wildcards as "*".
    const auto lsof = LsofSocketSource().scan();
    const auto wideLsof = recordsOf(lsof, exposed.pids[0]);
    const auto narrowLsof = recordsOf(lsof, local.pids[0]);
    ASSERT_EQ(wideLsof.size(), 1U);
    ASSERT_EQ(narrowLsof.size(), 1U);
    // Both wildcards have the same text here, so one entry is left of the two sockets, and it
    // still has to count as exposed.
    EXPECT_EQ(wideLsof[0].addresses, (std::vector<std::string>{"*:" + wide}));
    EXPECT_TRUE(isExposed(wideLsof[0].addresses));
    EXPECT_EQ(narrowLsof[0].addresses, loopbackAddresses(local.ports[0]));
}

TEST(NativeSocketSource, NetlinkAndProcNetTcpListTheSameSockets) {
    TestListener listener = startListener({"0", "0"});
    ASSERT_EQ(listener.ports.size(), 2U);
    using Socket = std::pair<int64_t, uint64_t>; // port, inode
    // The inode tells apart the IPv4 and IPv6 sockets on one port, which the port alone would
    // merge. A table that could not be read becomes an empty set and shows up as a difference in
    // the test's own sockets.
    auto sockets = [](const std::optional<std::vector<ListeningSocketEntry>>& table) {
        std::set<Socket> found;
        for (const auto& socket : table.value_or(std::vector<ListeningSocketEntry>{}))
            found.insert({socket.port, socket.inode});
        return found;
    };
    auto comparison = testing::compareMachineWide<Socket>(
        [&] {
            return std::pair(sockets(sockDiagListeningSockets()), sockets(readProcNetTcp("/proc")));
        },
        [&](const Socket& s) {
            // There is no pid at this level, so the test's own sockets are known by their ports.
            return std::find(listener.ports.begin(), listener.ports.end(), s.first) !=
                   listener.ports.end();
        });
    EXPECT_TRUE(comparison.agrees)
        << "only in one of them:\n"
        << testing::describeRecords(comparison.differing, [](const Socket& s) {
               return std::to_string(s.first) + " inode " + std::to_string(s.second);
           });
    // The listener's two ports on both families.
    size_t ownSockets =
        std::count_if(comparison.first.begin(), comparison.first.end(), [&](const Socket& s) {
            return s.first == listener.ports[0] || s.first == listener.ports[1];
        });
    EXPECT_EQ(ownSockets, 4U);
    EXPECT_FALSE(comparison.second.empty());
}

TEST(ProcNetTcp, ReadsListeningSocketsAndSkipsMalformedLines) {
    // The fixture folder takes the place of /proc, so the result does not depend on the machine's
    // sockets.
    auto sockets = readProcNetTcp(TARNWICK_FIXTURES "/proc_net");
    ASSERT_TRUE(sockets.has_value());
    std::vector<ListeningSocketEntry> expected{
        {41001, 3000, "127.0.0.1:3000"}, {41002, 8080, "0.0.0.0:8080"}, // tcp
        {41006, 5001, "127.0.0.1:5001"},                                //
        {42001, 5173, "[::1]:5173"},     {42002, 22, "[::]:22"},        // tcp6
    };
    EXPECT_EQ(*sockets, expected);
    // A missing folder gives nullopt and not an empty list, so a caller can tell unreadable tables
    // from a machine where nothing listens.
    EXPECT_FALSE(readProcNetTcp(TARNWICK_FIXTURES "/missing").has_value());
}

TEST(ProcNetTcp, ParsesSingleLines) {
    struct Case {
        std::string line;
        std::vector<ListeningSocketEntry> expected;
    };
    // The columns after the state, with 777 as the inode. One case below cuts off the last five
    // characters and puts 7x7 in the inode's place, which drops the line.
    const std::string tail = " 00000000:00000000 00:00000000 00000000  1000        0 777 1";
    std::vector<Case> cases{
        {"   0: 0100007F:0050 00000000:0000 0A" + tail, {{777, 80, "127.0.0.1:80"}}},
        {"   0: 0100007F:FFFF 00000000:0000 0A" + tail, {{777, 65535, "127.0.0.1:65535"}}},
        // Each word of the address in the host's byte order.
        {"   0: 0202000A:0BB8 00000000:0000 0A" + tail, {{777, 3000, "10.0.2.2:3000"}}},
        {"   0: 000000FD000000000000000002000000:0BB8 00000000:0000 0A" + tail,
         {{777, 3000, "[fd00::2]:3000"}}},
        {"   0: 0000000000000000FFFF00000100007F:0BB8 00000000:0000 0A" + tail,
         {{777, 3000, "[::ffff:127.0.0.1]:3000"}}},
        {"   0: 0100007F:0050 00000000:0000 01" + tail, {}},            // established
        {"   0: 0100007F:0050 00000000:0000 0a" + tail, {}},            // not the kernel's case
        {"   0: 0100007F:0050:1 00000000:0000 0A" + tail, {}},          // two colons
        {"   0: 0100007F:50 00000000:0000 0A" + tail, {}},              // short port
        {"   x: 0100007F:0050 00000000:0000 0A" + tail, {}},            // bad slot
        {"   0: 0100007F:0050 00000000:0000 0A 00000000:00000000", {}}, // cut short
        // The owner column is not read: an odd value there keeps the socket.
        {"   0: 0100007F:0050 00000000:0000 0A 00000000:00000000 00:00000000 00000000 ? 0 777 1",
         {{777, 80, "127.0.0.1:80"}}},
        {"   0: 0100007F:0050 00000000:0000 0A" + tail.substr(0, tail.size() - 5) + "7x7 1", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseProcNetTcp(c.line), c.expected) << c.line;
}

TEST(NativeSocketSource, SurvivesProcessesExitingMidScan) {
    std::mutex mutex;
    std::set<PidPort> reaped; // listeners known dead
    std::atomic<bool> done{false};
    // Starts one listener after another in the background. The --exit-after value runs from 0 to
    // 19 and starts over, so that exits fall at different points of the scans.
    std::thread churn([&] {
        for (int i = 0; !done; ++i) {
            TestListener listener =
                startListener({"--exit-after", std::to_string(i % 20), "0", "0"});
            auto ports = listener.ports;
            auto pids = listener.pids;
            // The stop comes before the pairs are entered, so the set only names listeners that
            // have already been stopped. The lock is taken after it, so a slow stop does not hold
            // up the scanning thread.
            listener.process->stop();
            std::lock_guard lock(mutex);
            for (int32_t pid : pids)
                for (int64_t port : ports)
                    reaped.insert({pid, port});
        }
    });
    NativeSocketSource repeated;
    NativeSocketSource once("/proc", 4, Scans::once);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int scans = 0;
    while (std::chrono::steady_clock::now() < until) {
        // Even rounds use the repeated source and odd ones the lone kind, so both meet the same
        // churn.
        NativeSocketSource& source = scans % 2 ? once : repeated;
        std::set<PidPort> deadBefore;
        {
            std::lock_guard lock(mutex);
            // Copied before the scan begins: a listener that dies during the scan may still be
            // listed, one that was dead before it may not.
            deadBefore = reaped;
        }
        for (const PidPort& found : pidPorts(source.scan()))
            EXPECT_FALSE(deadBefore.contains(found)) << found.first << " " << found.second;
        ++scans;
    }
    // The thread uses the locals above by reference, so it has to finish before they go;
    // destroying a thread that was not joined would also end the program.
    done = true;
    churn.join();
    EXPECT_GT(scans, 0);
}

// The pids whose /proc folders this process holds descriptors into.
std::set<int32_t> procFoldersHeld() {
    std::set<int32_t> pids;
    // Each entry is a link to what the descriptor refers to. The iteration's own descriptor refers
    // to this process's folder, so its own pid can be in the result; the callers only look for
    // listeners' pids.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // A descriptor may be closed between being listed and being read; the error code lets such
        // an entry be skipped without an exception.
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // 6 is the length of "/proc/". A digit after it marks a process folder, unlike /proc/net,
        // and the conversion stops at the next slash: /proc/1234/fd gives 1234.
        if (!error && target.starts_with("/proc/") && target.size() > 6 &&
            std::isdigit(static_cast<unsigned char>(target[6])))
            pids.insert(std::stoi(target.substr(6)));
    }
    return pids;
}

bool exitedOrZombie(int32_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may contain ')' itself, so the last one is looked
    // for; the state letter follows it after a space. A stat file that cannot be read leaves the
    // text empty, which counts as exited.
    size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close, 3, ") Z") == 0;
}

TEST(NativeSocketSource, KeepsListenersFilesOpenOnlyWhileTheyListen) {
    NativeSocketSource source;
    TestListener listener = startListener({"--workers", "1", "0"});
    ASSERT_EQ(listener.pids.size(), 2U);
    ASSERT_EQ(recordsOf(source.scan(), listener.pids[0]).size(), 1U);
    // A second scan follows before the descriptors are read, so the check shows what is still held
    // once a later scan has run.
    source.scan();
    auto held = procFoldersHeld();
    for (int32_t pid : listener.pids)
        EXPECT_TRUE(held.contains(pid)) << "pid " << pid;

    listener.process->stop();
    // The worker dies with its parent, a moment later; a zombie holds no descriptors.
    testing::eventually([&] { return exitedOrZombie(listener.pids[1]); });
    // The source can find out about the exit when it scans, so one more scan runs before the
    // descriptors are read again.
    source.scan();
    held = procFoldersHeld();
    for (int32_t pid : listener.pids)
        EXPECT_FALSE(held.contains(pid)) << "pid " << pid;
}

TEST(NativeSocketSource, ALoneScanKeepsNoProcessFolderOpen) {
    TestListener listener = startListener({"--workers", "1", "0"});
    ASSERT_EQ(listener.pids.size(), 2U);
    // A named source is still alive when the descriptors are read. With a temporary, its
    // destructor could have closed them and the check would prove nothing.
    NativeSocketSource source("/proc", 4, Scans::once);
    ASSERT_EQ(recordsOf(source.scan(), listener.pids[1]).size(), 1U);
    const auto held = procFoldersHeld();
    for (int32_t pid : listener.pids)
        EXPECT_FALSE(held.contains(pid)) << "pid " << pid;
}

TEST(OwnerWalk, TakesAThreadForEachTwentyFourMillisecondsOfWalkLeft) {
    struct Case {
        double remainingMs;
        unsigned maxThreads;
        size_t threads;
    };
    // Whole steps of 24 ms count: 23.9 gives no full step, 48 gives 2 and 120 gives 5. 600 would
    // give 25 and is held to the maximum of 8. The result is at least 1, even for a negative time
    // or a maximum of 0.
    const Case cases[] = {{0, 8, 1},   {-1, 8, 1},  {23.9, 8, 1}, {48, 8, 2},
                          {120, 8, 5}, {600, 8, 8}, {600, 1, 1},  {600, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ownerWalkThreads(c.remainingMs, c.maxThreads), c.threads)
            << c.remainingMs << " ms, at most " << c.maxThreads;
}

// Run as a child after dropping to `nobody`: lists only what that user can read.
int scanAsNobody(int64_t rootPort) {
    // The order matters: groups first, then the group id, the user id last, because without root
    // the process may no longer change its groups. Setting the real, effective and saved ids
    // together leaves no way back to root.
    if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
        setresuid(65534, 65534, 65534) != 0)
        return 10;
    // A socket of its own gives the scan something it must find; without it an empty result would
    // look like success.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd, 4) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 11;
    int64_t ownPort = ntohs(address.sin_port);
    NativeSocketSource source;
    NativeSocketSource once("/proc", 4, Scans::once);
    // The fresh scan, the incremental one and a lone one.
    for (int round = 0; round < 3; ++round) {
        auto found = (round < 2 ? source : once).scan();
        bool sawOwn = false;
        for (const ListeningPort& port : found) {
            struct stat info {};
            std::string folder = "/proc/" + std::to_string(port.pid);
            // A failed stat does not count as a foreign process, since the process may have ended
            // after the scan.
            if (stat(folder.c_str(), &info) == 0 && info.st_uid != 65534) return 12;
            if (port.port == rootPort) return 13;
            sawOwn = sawOwn || (port.pid == getpid() && port.port == ownPort);
        }
        if (!sawOwn) return 14;
    }
    return 0;
}

TEST(NativeSocketSource, AnUnprivilegedScanListsOnlyItsOwnUsersProcesses) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a listener of another user";
    // Started before the fork, so the child already knows the port that must not appear in its
    // scans.
    TestListener root = startListener({"0"});
    ASSERT_EQ(root.ports.size(), 1U);
    // This test runs alone in its process (one test per process), so fork is safe here.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without the test program's exit handlers and without going on as a
    // second test run. The outcome travels in the exit status alone.
    if (child == 0) _exit(scanAsNobody(root.ports[0]));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 drop, 11 listen, 12 foreign pid, 13 root's port, "
                                         "14 own socket missing";
}

} // namespace
} // namespace tarnwick
