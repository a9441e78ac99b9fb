/*
 * Checks `tarnwick kill` from both sides: the built program against real python3 listeners, whose
 * end is read from their wait status, and `runKill` on a fake machine whose sockets and refusals
 * the test sets. Across both, status 0 means that something was signalled or help was shown, 1
 * that nothing was, and 2 that the arguments made no sense. The real listeners are started afresh
 * for each signal, since a successful case ends its process. Tests that need a second user skip
 * themselves unless run as root.
 */
#include "tests/app/FakeCommandLine.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/RunTarnwick.hpp"
#include "tests/support/TestServers.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace tarnwick {
namespace {

using namespace testing;

// Both streams end up in `out`, so the callers match a message without caring which stream carried
// it. `status` is the raw wait status and has to go through `WEXITSTATUS` before it is compared.
Finished tarnwick(const std::vector<std::string>& args) {
    return runTarnwick(args, {.errors = Errors::toOutput});
}

TEST(KillCommand, SignalsTheProcessesOnAPortOrAPid) {
    struct Case {
        std::string target; // "PORT", ":PORT" or "PID"
        bool force;
        int signal;
    };
    for (const auto& c : {Case{"PORT", false, SIGTERM}, Case{":PORT", true, SIGKILL},
                          Case{"PID", false, SIGTERM}}) {
        // Two ports on one process show what the report names: a port target lists just the port
        // asked for, while a pid target lists both.
        Listener listener({freePort(), freePort()});
        ASSERT_TRUE(listener.ready());
        const std::string port = std::to_string(listener.ports()[0]);
        const std::string pid = std::to_string(listener.pid());
        // With port 40001 and pid 812 the three cases become `40001`, `:40001` and `pid:812`.
        std::vector<std::string> args = {"kill", c.target == "PID"     ? "pid:" + pid
                                                 : c.target == ":PORT" ? ":" + port
                                                                       : port};
        if (c.force) args.push_back("--force");

        const auto result = tarnwick(args);
        EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.out;
        // The report gives ports in ascending order, but the listener's two may come in either:
        // 40001 and 39999 must read "ports 39999, 40001".
        const auto low = std::min(listener.ports()[0], listener.ports()[1]);
        const auto high = std::max(listener.ports()[0], listener.ports()[1]);
        const std::string ports = c.target == "PID"
                                      ? "ports " + std::to_string(low) + ", " + std::to_string(high)
                                      : "port " + port;
        EXPECT_EQ(result.out, std::string("Sent ") + (c.force ? "SIGKILL" : "SIGTERM") + " to " +
                                  pid + " (python3) on " + ports + "\n");
        // `wait` may return no status, so that is tested before it is dereferenced. `WIFSIGNALED`
        // has to hold before `WTERMSIG` means anything, and it also tells death by the signal from
        // an ordinary exit.
        const auto status = listener.process().wait(5);
        ASSERT_TRUE(status && WIFSIGNALED(*status)) << c.target;
        EXPECT_EQ(WTERMSIG(*status), c.signal) << c.target;
    }
}

// Parent and worker share one listening socket, so a single port leads to two pids, and both must
// be signalled and reported.
TEST(KillCommand, APortHeldByTwoProcessesSignalsEachOfThem) {
    Listener listener({freePort()}, {.forkWorker = true});
    ASSERT_TRUE(listener.ready());
    const std::string port = std::to_string(listener.ports()[0]);
    // The forked worker holds the socket from its birth on.
    const std::string children = "/proc/" + std::to_string(listener.pid()) + "/task/" +
                                 std::to_string(listener.pid()) + "/children";
    // The kernel's list of children is empty until the fork, which makes the extraction fail and
    // gives false. The file is opened anew on each call because its contents change.
    auto forked = [&] {
        std::ifstream in(children);
        std::string pid;
        return static_cast<bool>(in >> pid);
    };
    // Killing before the fork would find one holder instead of two.
    ASSERT_TRUE(eventually(forked));

    const auto result = tarnwick({"kill", port});
    EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.out;
    // Two lines "Sent SIGTERM to PID (python3) on port PORT", one per process.
    std::istringstream lines(result.out);
    // A set, so that one process reported twice would still count once and fail the check for two.
    std::set<std::string> pids;
    const std::string prefix = "Sent SIGTERM to ", suffix = " (python3) on port " + port;
    // What lies between prefix and suffix is the pid. For port 40000 and pid 4321 the line has 44
    // characters, the prefix 16 and the suffix 24, which leaves 4.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix) && line.ends_with(suffix))
            pids.insert(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
    EXPECT_EQ(pids.size(), 2u) << result.out;
    EXPECT_TRUE(pids.contains(std::to_string(listener.pid()))) << result.out;
    EXPECT_TRUE(listener.process().wait(5));
}

TEST(KillCommand, NothingFoundAndBadUsage) {
    const std::string unused = std::to_string(freePort());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // Well-formed targets that match nothing give 1; arguments that cannot be parsed give 2. The
    // pid 999999999 is larger than any Linux hands out, so it cannot exist by chance, and 70000 is
    // above the highest port, 65535. A range must not run backwards or lack its end.
    const std::vector<Case> cases = {
        {{"kill", unused}, 1, "No process is listening on port " + unused},
        {{"kill", "pid:999999999"}, 1, "No listening process has pid 999999999"},
        {{"kill"}, 2, "expected one port or pid:PID"},
        {{"kill", "3001-3000"}, 2, "is neither a port"},
        {{"kill", "3000-"}, 2, "is neither a port"},
        {{"kill", "3000", "--timeout"}, 2, "--timeout needs a number"},
        {{"kill", "3000", "--timeout", "-1"}, 2, "not '-1'"},
        {{"kill", "3000", "--timeout=2", "--force"}, 2, "--force sends SIGKILL at once"},
        {{"kill", "http"}, 2, "is neither a port"},
        {{"kill", "70000"}, 2, "is neither a port"},
        {{"kill", "pid:"}, 2, "is neither a port"},
        {{"kill", "pid:-4"}, 2, "is neither a port"},
        {{"kill", "\x1b[2J\x07"}, 2, "'\uFFFD[2J\uFFFD' is neither a port"},
        {{"kill", "--help"}, 0, "Usage: tarnwick kill"},
    };
    for (const auto& c : cases) {
        const auto result = tarnwick(c.args);
        // An exit status can be read only from a process that exited by itself, so a crash stops
        // the test here.
        ASSERT_TRUE(WIFEXITED(result.status));
        EXPECT_EQ(WEXITSTATUS(result.status), c.status) << c.args.back();
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << "an argument is echoed safely";
    }
}

// The listener runs as root and the program as uid 65534, which may not look into root's open
// sockets. It can see that the port is taken but not by whom, and `focus` must give the same
// answer as `kill`.
TEST(KillCommand, AnotherUsersPortIsNamedAsSuch) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    Listener theirs({freePort()});
    ASSERT_TRUE(theirs.ready());
    const std::string port = std::to_string(theirs.ports()[0]);
    // `setpriv` wants to be told what to do with the supplementary groups when it changes the
    // group; clearing them also drops root's.
    const std::vector<std::string> nobody{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                          "--clear-groups"};
    for (const char* command : {"kill", "focus"}) {
        std::vector<std::string> argv = nobody;
        argv.insert(argv.end(), {kTarnwick, command, port});
        const auto result = runToEnd(argv, {.errors = Errors::toOutput});
        EXPECT_EQ(result.exitCode(), 1) << command;
        EXPECT_EQ(result.out, "Port " + port +
                                  " is held by a process that is not yours, or that cannot be "
                                  "read.\n")
            << command;
    }
    EXPECT_TRUE(theirs.process().isRunning());
}

// On a fake machine, where the test decides whose sockets can be read and whom the signaller
// refuses.
TEST(KillCommand, SaysWhyNothingWasSignalled) {
    // Starts with the closing parenthesis because each case puts the pid and name in front: "Could
    // not signal 11 (vite" + "): it has ended...".
    const std::string refusal = "): it has ended, its pid was reused, or it is not yours.\n";
    // `attempts` counts the calls to the signaller, refused ones included. With 10 signalled and
    // 11 refused it is 2, and the status is still 0 because one signal went out.
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::set<int32_t> refused;
        int status;
        std::string out, err;
        size_t attempts;
    };
    const std::vector<Case> cases{
        {"another user's port",
         {"4000"},
         {},
         1,
         "",
         "Port 4000 is held by a process that is not yours, or that cannot be read.\n",
         0},
        {"another user's port, written :PORT",
         {":4000", "--force"},
         {},
         1,
         "",
         "Port 4000 is held by a process that is not yours, or that cannot be read.\n",
         0},
        {"a port nobody listens on",
         {"4001"},
         {},
         1,
         "",
         "No process is listening on port 4001.\n",
         0},
        {"a pid that does not listen",
         {"pid:12"},
         {},
         1,
         "",
         "No listening process has pid 12.\n",
         0},
        {"the signaller refuses", {"3001"}, {11}, 1, "", "Could not signal 11 (vite" + refusal, 1},
        {"the signaller refuses a pid",
         {"pid:10", "--force"},
         {10},
         1,
         "",
         "Could not signal 10 (node" + refusal,
         1},
        {"one of two refused",
         {"3000"},
         {11},
         0,
         "Sent SIGTERM to 10 (node) on port 3000\n",
         "Could not signal 11 (vite" + refusal,
         2},
    };
    // Each case gets a new machine, so `sent` starts empty. On it 10 and 11 share port 3000, 11
    // also holds 3001, and 4000 is in use without a readable owner.
    for (const auto& c : cases) {
        FakeCommandLine cli;
        cli.listen(10, "node", 3000);
        cli.listen(11, "vite", 3000);
        cli.listen(11, "vite", 3001);
        cli.ownerless = {4000};
        cli.signaller->refused = c.refused;
        std::vector<std::string> args = c.args;
        const auto result = cli.run(cli::runKill, args);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(result.out, c.out) << c.label;
        EXPECT_EQ(result.err, c.err) << c.label;
        EXPECT_EQ(cli.signaller->sent.size(), c.attempts) << c.label;
    }
}

} // namespace
} // namespace tarnwick
