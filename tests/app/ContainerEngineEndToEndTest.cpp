/*
 * Runs the built tarnwick program against a live container engine. It looks for an engine that
 * answers, starts a small web server in a container with a port published on loopback, then checks
 * that the list output names the container and that kill on the published port stops it. The
 * engine's own command line does the setup, the port lookup and the final state check, so what the
 * program says is compared with what the engine reports.
 */
#include "base/UnixHttpClient.hpp"
#include "discovery/ContainerEngine.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TestProcess.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarnwick {
namespace {

using namespace testing;

// The first engine of this machine that answers, with a command line of its name on PATH.
std::optional<EngineEndpoint> reachableEngine() {
    for (const auto& endpoint : engineEndpoints()) {
        const ContainerEngine engine(endpoint.engine,
                                     std::make_shared<UnixHttpClient>(endpoint.socketPath));
        // Both halves are needed: the socket must answer ContainerEngine, and the command line
        // must work because run() drives the engine through it.
        if (engine.containers() &&
            runToEnd({"/usr/bin/env", endpoint.engine, "version"}).exitCode() == 0)
            return endpoint;
    }
    return std::nullopt;
}

Finished run(const std::string& engine, std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/env", engine});
    return runToEnd(args);
}

// `tarnwick list` and `tarnwick kill` against a real Docker or Podman engine, with a small
// web server in a container of an image already on the machine (nothing is pulled).
TEST(ContainerEngineEndToEnd, ListsAndStopsARealContainer) {
    const auto endpoint = reachableEngine();
    if (!endpoint) GTEST_SKIP() << "no container engine answers on this machine";
    std::optional<std::string> image;
    for (const char* candidate : {"busybox", "docker.io/library/busybox", "alpine"})
        if (run(endpoint->engine, {"image", "inspect", candidate}).exitCode() == 0) {
            image = candidate;
            break;
        }
    if (!image) GTEST_SKIP() << "no busybox or alpine image to run without pulling";

    const std::string name = "tarnwick-e2e-" + std::to_string(::getpid());
    // Declared before the container is started, so a failed ASSERT, which returns from the test
    // early, still removes it.
    struct Removal {
        std::string engine, name;
        ~Removal() { run(engine, {"rm", "-f", name}); }
    } removal{endpoint->engine, name};
    // The empty host port between the two colons leaves the choice of a free port to the engine;
    // it is read back below.
    ASSERT_EQ(run(endpoint->engine, {"run", "-d", "--name", name, "-p", "127.0.0.1::8080", *image,
                                     "httpd", "-f", "-p", "8080"})
                  .exitCode(),
              0);
    const std::string published = run(endpoint->engine, {"port", name, "8080/tcp"}).out;
    const std::string port = published.substr(published.rfind(':') + 1, std::string::npos);
    ASSERT_FALSE(port.empty()) << published;
    const std::string tarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

    const auto listed = runToEnd({tarnwick, "list", "--all", "--interval", "0"});
    EXPECT_NE(listed.out.find(name), std::string::npos) << listed.out;

    const auto killed = runToEnd({tarnwick, "kill", port.substr(0, port.find('\n'))});
    EXPECT_EQ(killed.exitCode(), 0) << killed.out << killed.err;
    EXPECT_NE(killed.out.find("Stopped container " + name), std::string::npos) << killed.out;
    EXPECT_TRUE(eventually([&] {
        return run(endpoint->engine, {"inspect", "-f", "{{.State.Running}}", name}).out ==
               "false\n";
    }));
}

} // namespace
} // namespace tarnwick
