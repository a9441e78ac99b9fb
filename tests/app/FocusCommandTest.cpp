// `tarnwick focus` end to end: the built program, a real server and a $TERMINAL of the test's
// own that records where it was started.

#include "base/ProgramRunner.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"
#include "tests/support/TestServers.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tarnwick {
namespace {

using namespace testing;

Finished focus(const std::vector<std::string>& args, std::vector<std::string> environment = {}) {
    std::vector<std::string> argv{TARNWICK_BINARY_DIR "/app/tarnwick", "focus"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, {.environment = std::move(environment)});
}

TEST(FocusCommand, BadUsageAndNoRow) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> usage{
        {{}, "expected one port number"},
        {{"3000", "3001"}, "expected one port number"},
        {{"abc"}, "'abc' is not a port number"},
        {{"70000"}, "'70000' is not a port number"},
    };
    for (const auto& [args, message] : usage) {
        const auto run = focus(args);
        EXPECT_EQ(run.exitCode(), 2) << message;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    const auto port = std::to_string(freePort());
    const auto none = focus({port});
    EXPECT_EQ(none.exitCode(), 1);
    EXPECT_EQ(none.err, "No process is listening on port " + port + ".\n");
}

TEST(FocusCommand, AServerWithoutTerminalOpensANewTerminalInItsDirectory) {
    if (program::findOnPath("xdg-terminal-exec"))
        GTEST_SKIP() << "xdg-terminal-exec would take precedence";
    TempDir folder;
    const std::string project = folder.str() + "/it's a \"dir\" $HOME `id`; true";
    ASSERT_EQ(mkdir(project.c_str(), 0755), 0);
    const std::string record = folder.str() + "/started-in";
    const std::string terminal =
        folder.write("terminal",
                     "#!/bin/sh\n{ pwd; echo \"$#\"; } > '" + record + ".tmp'\nmv '" + record +
                         ".tmp' '" + record + "'\n",
                     0755);
    Listener server({freePort()}, {.directory = project, .newSession = true});
    ASSERT_TRUE(server.ready());

    const auto run = focus({std::to_string(server.ports()[0])}, {"TERMINAL=" + terminal});
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_NE(run.out.find("in Unknown; showing a new terminal window in its directory"),
              std::string::npos)
        << run.out;
    // The terminal starts detached: wait for its record, which appears whole.
    std::optional<std::string> recorded;
    eventually([&] { return (recorded = readFile(record)).has_value(); });
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, project + "\n0\n") << "exactly that directory, and no command passed";
}

} // namespace
} // namespace tarnwick
