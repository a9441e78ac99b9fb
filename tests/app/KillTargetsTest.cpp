// `tarnwick kill` with several targets and a time-out, on a fake machine where the test
// decides who ignores SIGTERM.

#include "tests/app/FakeCommandLine.hpp"

#include <csignal>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::FakeCommandLine;

// Lines carry a "target: " prefix only when several targets are given; a range is one target, so
// its lines have none. A process named by two targets is reported under both but signalled once.
TEST(KillTargets, EachTargetIsReportedOnItsOwnLineAndEachProcessSignalledOnce) {
    using Sent = std::vector<std::pair<int32_t, int>>;
    // `outlive` holds the pids that still run when the wait is over. `sent` is compared as a
    // sequence, so the order of the signals counts as well as their number.
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::set<int32_t> outlive;
        int status;
        std::string out, err;
        Sent sent;
    };
    // A target that finds nothing makes the status 1 even though another target was signalled. For
    // the range 3999-4005 only port 4000 is held, yet the message names the range as it was asked
    // for. In the time-out case 11 is named by both 3000 and 3001: it gets one SIGTERM and one
    // SIGKILL, and both lines tell of the escalation.
    const std::vector<Case> cases{
        {"a port and a pid naming one process",
         {"3001", "pid:11"},
         {},
         0,
         "3001: Sent SIGTERM to 11 (vite) on port 3001\n"
         "pid:11: Sent SIGTERM to 11 (vite) on ports 3000, 3001\n",
         "",
         {{11, SIGTERM}}},
        {"one range, as one target was always shown",
         {"3000-3001"},
         {},
         0,
         "Sent SIGTERM to 10 (node) on port 3000\nSent SIGTERM to 11 (vite) on ports 3000, 3001\n",
         "",
         {{10, SIGTERM}, {11, SIGTERM}}},
        {"a target with nothing fails the command",
         {"3001", "4001"},
         {},
         1,
         "3001: Sent SIGTERM to 11 (vite) on port 3001\n",
         "4001: No process is listening on port 4001.\n",
         {{11, SIGTERM}}},
        {"a range held by another user",
         {"3999-4005"},
         {},
         1,
         "",
         "Ports 3999-4005 are held by processes that are not yours, or that cannot be read.\n",
         {}},
        {"what outlives the time-out gets SIGKILL",
         {"3000", "3001", "--timeout", "2"},
         {11},
         0,
         "3000: Sent SIGTERM to 10 (node) on port 3000; Sent SIGTERM to 11 (vite) on port 3000, "
         "and SIGKILL after 2 s as it still ran\n"
         "3001: Sent SIGTERM to 11 (vite) on port 3001, and SIGKILL after 2 s as it still ran\n",
         "",
         {{10, SIGTERM}, {11, SIGTERM}, {11, SIGKILL}}},
        {"nothing outlives it",
         {"--timeout=0.5", "3000"},
         {},
         0,
         "Sent SIGTERM to 10 (node) on port 3000\nSent SIGTERM to 11 (vite) on port 3000\n",
         "",
         {{10, SIGTERM}, {11, SIGTERM}}},
    };
    // The wait's outcome has to be set before `run`, which carries out the signals, the wait and
    // any SIGKILL in one call.
    for (const auto& c : cases) {
        FakeCommandLine cli;
        cli.listen(10, "node", 3000);
        cli.listen(11, "vite", 3000);
        cli.listen(11, "vite", 3001);
        cli.ownerless = {4000};
        cli.outliveTheWait = c.outlive;
        const auto result = cli.run(cli::runKill, c.args);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(result.out, c.out) << c.label;
        EXPECT_EQ(result.err, c.err) << c.label;
        EXPECT_EQ(cli.signaller->sent, c.sent) << c.label;
    }
}

// The fraction must survive the conversion: 1.25 s is a wait of 1250 ms, not 1000.
TEST(KillTargets, TheTimeOutIsTheWaitForTheProcessesToEnd) {
    FakeCommandLine cli;
    cli.listen(10, "node", 3000);
    cli.run(cli::runKill, {"3000", "--timeout", "1.25"});
    EXPECT_EQ(cli.waitedFor, std::chrono::milliseconds(1250));
    // A second machine, since `waitedFor` has to be unset before the run to show that no wait took
    // place.
    FakeCommandLine refused;
    refused.listen(10, "node", 3000);
    refused.signaller->refused = {10};
    const auto result = refused.run(cli::runKill, {"3000", "--timeout", "1"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(refused.waitedFor, std::nullopt) << "nothing was signalled, so nothing is waited for";
}

} // namespace
} // namespace tarnwick
