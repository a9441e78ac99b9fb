#include "tests/support/Eventually.hpp"
#include "tests/support/TestServers.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace tarnwick {
namespace {

using namespace testing;

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

Finished tarnwick(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kTarnwick};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, {.errors = Errors::toOutput});
}

TEST(KillCommand, SignalsTheProcessesOnAPortOrAPid) {
    struct Case {
        std::string target; // "PORT", ":PORT" or "PID"
        bool force;
        int signal;
    };
    for (const auto& c : {Case{"PORT", false, SIGTERM}, Case{":PORT", true, SIGKILL},
                          Case{"PID", false, SIGTERM}}) {
        Listener listener({freePort(), freePort()});
        ASSERT_TRUE(listener.ready());
        const std::string port = std::to_string(listener.ports()[0]);
        const std::string pid = std::to_string(listener.pid());
        std::vector<std::string> args = {"kill", c.target == "PID"     ? "pid:" + pid
                                                 : c.target == ":PORT" ? ":" + port
                                                                       : port};
        if (c.force) args.push_back("--force");

        const auto result = tarnwick(args);
        EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.out;
        const auto low = std::min(listener.ports()[0], listener.ports()[1]);
        const auto high = std::max(listener.ports()[0], listener.ports()[1]);
        const std::string ports = c.target == "PID"
                                      ? "ports " + std::to_string(low) + ", " + std::to_string(high)
                                      : "port " + port;
        EXPECT_EQ(result.out, std::string("Sent ") + (c.force ? "SIGKILL" : "SIGTERM") + " to " +
                                  pid + " (python3) on " + ports + "\n");
        const auto status = listener.process().wait(5);
        ASSERT_TRUE(status && WIFSIGNALED(*status)) << c.target;
        EXPECT_EQ(WTERMSIG(*status), c.signal) << c.target;
    }
}

TEST(KillCommand, APortHeldByTwoProcessesSignalsEachOfThem) {
    Listener listener({freePort()}, {.forkWorker = true});
    ASSERT_TRUE(listener.ready());
    const std::string port = std::to_string(listener.ports()[0]);
    // The forked worker holds the socket from its birth on.
    const std::string children = "/proc/" + std::to_string(listener.pid()) + "/task/" +
                                 std::to_string(listener.pid()) + "/children";
    auto forked = [&] {
        std::ifstream in(children);
        std::string pid;
        return static_cast<bool>(in >> pid);
    };
    ASSERT_TRUE(eventually(forked));

    const auto result = tarnwick({"kill", port});
    EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.out;
    // Two lines "Sent SIGTERM to PID (python3) on port PORT", one per process.
    std::istringstream lines(result.out);
    std::set<std::string> pids;
    const std::string prefix = "Sent SIGTERM to ", suffix = " (python3) on port " + port;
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
    const std::vector<Case> cases = {
        {{"kill", unused}, 1, "No process is listening on port " + unused},
        {{"kill", "pid:999999999"}, 1, "No listening process has pid 999999999"},
        {{"kill"}, 2, "expected one port or pid:PID"},
        {{"kill", "3000", "3001"}, 2, "expected one port or pid:PID"},
        {{"kill", "http"}, 2, "is neither a port"},
        {{"kill", "70000"}, 2, "is neither a port"},
        {{"kill", "pid:"}, 2, "is neither a port"},
        {{"kill", "pid:-4"}, 2, "is neither a port"},
        {{"kill", "--help"}, 0, "Usage: tarnwick kill"},
    };
    for (const auto& c : cases) {
        const auto result = tarnwick(c.args);
        ASSERT_TRUE(WIFEXITED(result.status));
        EXPECT_EQ(WEXITSTATUS(result.status), c.status) << c.args.back();
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
    }
}

} // namespace
} // namespace tarnwick
