/*
 * Runs the built program against a fake container engine on a Unix socket and checks its output,
 * its exit code and the requests the engine received. The fixture fills the engine's container
 * list with the port of a real listener, so a lookup by port or by process leads to the web
 * container. The tests cover stopping and killing, listing, and following a container's log in a
 * terminal.
 */
#include "tests/support/Eventually.hpp"
#include "tests/support/FakeContainerEngine.hpp"
#include "tests/support/TestListener.hpp"
#include "tests/support/TestProcess.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace testing;

// Both the prepared answers and the expected requests are built from this id, so it has to match
// the web container in containers.json.
constexpr const char* kWebId = "3f4e1a9b2c7d8e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f";

// `tarnwick` itself against a stand-in Docker engine named by DOCKER_HOST, with a real
// listener in the place of the engine's forwarder on the web container's port.
class ContainerCommandTest : public ::testing::Test {
protected:
    // The members are ready before this body runs, so the listener's real port can be written into
    // the engine's answer.
    ContainerCommandTest() {
        engine.answer("GET /containers/json", 200,
                      dockerFixture("containers.json", {{"WEB_PORT", port()},
                                                        {"DB_PORT", "1"},
                                                        {"PROJECT", folder.str() + "/shop"}}));
        engine.answer("POST /containers/" + std::string(kWebId) + "/kill", 204, "");
    }

    std::string port() const { return std::to_string(forwarder.ports.at(0)); }

    // With the stand-in engine named, and `environment` besides.
    Finished tarnwick(const std::vector<std::string>& args,
                      std::vector<std::string> environment = {}) {
        std::vector<std::string> argv{TARNWICK_BINARY_DIR "/app/tarnwick"};
        argv.insert(argv.end(), args.begin(), args.end());
        // Home and runtime folders point into the temporary folder, which keeps the run away from
        // the real user's files.
        environment.insert(environment.begin(),
                           {"DOCKER_HOST=unix://" + engine.path(),
                            "XDG_RUNTIME_DIR=" + folder.str(), "HOME=" + folder.str()});
        return runToEnd(argv, {.environment = environment});
    }

    // The order of these members matters: the engine's socket lies in the folder, so the folder
    // must be made first and removed last.
    TempDir folder;
    FakeContainerEngine engine{folder.str() + "/docker.sock"};
    TestListener forwarder = startListener({"0"});
};

TEST_F(ContainerCommandTest, KillStopsTheContainerOfAPortAndLeavesItsForwarder) {
    struct Case {
        std::vector<std::string> args;
        int stopStatus;
        int exitCode;
        std::string out, err, request;
    };
    // In Docker's API t=10 gives the container ten seconds to end by itself before it is killed.
    const std::string stop = "POST /containers/" + std::string(kWebId) + "/stop?t=10";
    // By port, by ":port" with --force, with an engine that fails, and by the listener's process
    // id. Status 304 means the container had already stopped, which still counts as success.
    const std::vector<Case> cases{
        {{"kill", port()},
         204,
         0,
         "Stopped container shop-web-1 (node:20-alpine) on port " + port() + "\n",
         "",
         stop},
        {{"kill", ":" + port(), "--force"},
         204,
         0,
         "Killed container shop-web-1 (node:20-alpine) on port " + port() + "\n",
         "",
         "POST /containers/" + std::string(kWebId) + "/kill"},
        {{"kill", port()},
         500,
         1,
         "",
         "Could not stop container shop-web-1: its engine did not answer.\n",
         stop},
        {{"kill", "pid:" + std::to_string(forwarder.pids.at(0))},
         304,
         0,
         "Stopped container shop-web-1 (node:20-alpine) on port " + port() + "\n",
         "",
         stop},
    };
    for (const Case& c : cases) {
        engine.answer(stop, c.stopStatus, c.stopStatus == 500 ? R"({"message":"x"})" : "");
        // The engine's count runs on through the cases and three of them send the same request, so
        // only the difference shows that this run sent exactly one.
        const size_t before = engine.count(c.request);
        const auto result = tarnwick(c.args);
        EXPECT_EQ(result.exitCode(), c.exitCode) << c.args[1];
        EXPECT_EQ(result.out, c.out) << c.args[1];
        EXPECT_EQ(result.err, c.err) << c.args[1];
        EXPECT_EQ(engine.count(c.request), before + 1) << c.args[1];
        EXPECT_TRUE(forwarder.process->isRunning()) << "never signal the forwarder";
    }
}

TEST_F(ContainerCommandTest, ListShowsTheContainersRows) {
    const auto result = tarnwick({"list"});
    EXPECT_EQ(result.exitCode(), 0);
    // The web container's Compose folder is a project folder of the user's.
    EXPECT_NE(result.out.find("shop / web"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("node:20-alpine"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("pg-scratch"), std::string::npos) << "not a project's: --all only";
    EXPECT_NE(tarnwick({"list", "--all"}).out.find("pg-scratch"), std::string::npos);
}

TEST_F(ContainerCommandTest, FocusFollowsTheLogOrSaysWhyItCannot) {
    // The only terminal on PATH records how it was started.
    const std::string record = folder.str() + "/started";
    // The script writes its working folder, then its arguments. It works with a PATH of this one
    // folder because echo is built into the shell.
    folder.write("bin/xdg-terminal-exec", "#!/bin/sh\necho \"$PWD $*\" > '" + record + "'\n", 0755);
    // The web container's project folder, which the terminal is expected to start in.
    std::filesystem::create_directories(folder.str() + "/shop");
    const std::string path = "PATH=" + folder.str() + "/bin";

    const auto shown = tarnwick({"focus", port()}, {path, "DISPLAY=:99"});
    EXPECT_EQ(shown.exitCode(), 0);
    EXPECT_EQ(shown.out, "Port " + port() +
                             ": container shop-web-1; opening a terminal that follows its log.\n");
    // The terminal may still be running when the command has ended. The shell creates the file
    // empty before echo writes, so the final newline is what shows a complete record.
    EXPECT_TRUE(eventually([&] { return readFile(record).value_or("").ends_with("\n"); }));
    EXPECT_EQ(readFile(record), folder.str() + "/shop --dir=" + folder.str() +
                                    "/shop docker logs -f -- shop-web-1\n");

    // Differs from the run above only in the display variables. Empty values are treated as unset,
    // and the command fails with the reason.
    const auto refused = tarnwick({"focus", port()}, {path, "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_EQ(refused.err, "Port " + port() +
                               ": container shop-web-1; cannot open a terminal that follows its "
                               "log: there is no display (DISPLAY and WAYLAND_DISPLAY are "
                               "unset).\n");
}

} // namespace
} // namespace tarnwick
