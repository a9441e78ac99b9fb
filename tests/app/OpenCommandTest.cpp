#include "base/ProgramRunner.hpp"
#include "probe/LocalServerProbe.hpp"
#include "state/LocalServerUrl.hpp"
#include "tests/app/FakeCommandLine.hpp"
#include "tests/support/RecordingBrowser.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestServers.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace tarnwick {
namespace {

using namespace testing;

TEST(OpenCommand, OpensTheProbedSchemeThroughXdgOpen) {
    TempDir folder;
    RecordingBrowser browser(folder);

    TlsServer tls(folder.str());
    ASSERT_TRUE(tls.ready());
    Listener plain({freePort()});
    ASSERT_TRUE(plain.ready());

    // The TLS server, through the machine's own parts in this process: the real probe, given
    // all the time a loaded machine takes for a handshake, so that what is checked is the
    // scheme it finds and the time-out it is asked for, not the machine's speed.
    cli::CommandParts parts = cli::commandParts();
    std::vector<double> limits;
    parts.system = [system = parts.system, &limits](const SystemPartsOptions& options) {
        SystemParts machine = system(options);
        machine.schemeProbe = [&limits](int64_t port, double limit) {
            limits.push_back(limit);
            return LocalServerProbe::scheme(port, 120);
        };
        return machine;
    };
    std::ostringstream out, err;
    EXPECT_EQ(cli::runOpen({std::to_string(tls.port())}, out, err, parts), 0) << err.str();
    const std::string https = "https://localhost:" + std::to_string(tls.port());
    EXPECT_EQ(out.str(), "Opening " + https + "\n");
    EXPECT_EQ(limits, std::vector<double>{kSchemeProbeTimeout});
    EXPECT_EQ(browser.waitFor(1), https + "\n");

    // A server that does not answer TLS gives http however slow the machine: the program
    // as a user runs it.
    const std::string http = "http://localhost:" + std::to_string(plain.ports()[0]);
    const auto result = runToEnd(
        {TARNWICK_BINARY_DIR "/app/tarnwick", "open", ":" + std::to_string(plain.ports()[0])},
        {.errors = Errors::toOutput});
    EXPECT_EQ(WEXITSTATUS(result.status), 0) << result.out;
    EXPECT_EQ(result.out, "Opening " + http + "\n");
    // xdg-open runs detached; wait for the browser script's line.
    EXPECT_EQ(browser.waitFor(2), https + "\n" + http + "\n");
}

TEST(OpenCommand, NothingFoundAndBadUsage) {
    const std::string unused = std::to_string(freePort());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // `0` is a number but no usable port, and `localhost:80` fails because the command takes a
    // port without a host. Both are errors of usage with status 2, unlike the unused port with
    // status 1.
    const std::vector<Case> cases = {
        {{"open", unused}, 1, "No process is listening on port " + unused},
        {{"open"}, 2, "expected one port number"},
        {{"open", "0"}, 2, "is not a port number"},
        {{"open", "localhost:80"}, 2, "is not a port number"},
        {{"open", "--help"}, 0, "Usage: tarnwick open PORT"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {TARNWICK_BINARY_DIR "/app/tarnwick"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = runToEnd(argv, {.errors = Errors::toOutput});
        ASSERT_TRUE(WIFEXITED(result.status));
        EXPECT_EQ(WEXITSTATUS(result.status), c.status) << c.args.back();
        EXPECT_NE(result.out.find(c.says), std::string::npos) << result.out;
    }
}

// A browser reaches a server whoever runs it: a port whose owner cannot be read opens too.
TEST(OpenCommand, OpensAPortWhoseOwnerCannotBeRead) {
    if (!program::findOnPath("xdg-open")) GTEST_SKIP() << "xdg-open is not installed";
    struct Case {
        int64_t port;
        int status;
        std::string out, err;
    };
    // Port 3000 has a known owner, 4000 is in use without one, and 4001 is free. The first two
    // must end alike.
    const std::vector<Case> cases{
        {3000, 0, "Opening http://localhost:3000\n", ""},
        {4000, 0, "Opening http://localhost:4000\n", ""},
        {4001, 1, "", "No process is listening on port 4001.\n"},
    };
    for (const auto& c : cases) {
        FakeCommandLine cli;
        cli.listen(10, "node", 3000);
        cli.ownerless = {4000};
        const auto result = cli.run(cli::runOpen, {std::to_string(c.port)});
        EXPECT_EQ(result.status, c.status) << c.port;
        EXPECT_EQ(result.out, c.out) << c.port;
        EXPECT_EQ(result.err, c.err) << c.port;
        // A failed command must not reach the opener: one address after a success, none otherwise.
        EXPECT_EQ(cli.machine.opener->urls.size(), c.status == 0 ? 1u : 0u) << c.port;
    }
}

} // namespace
} // namespace tarnwick
