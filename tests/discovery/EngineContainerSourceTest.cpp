/*
 * Checks how containers are found through an engine's HTTP socket, with a fake engine that serves
 * recorded answers from a socket file in a temporary folder. The first test only maps environment
 * variables to endpoints. The others share a fixture that holds the folder, the socket path and a
 * clock moved by hand: a test puts an engine on that path, records answers, builds a source and
 * scans. The source takes its time from that clock, and the request counts at the fake engine show
 * what was asked again and what was kept.
 */
#include "discovery/EngineContainerSource.hpp"

#include "base/UnixHttpClient.hpp"
#include "tests/support/FakeContainerEngine.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tarnwick {
namespace {

using testing::dockerFixture;
using testing::FakeContainerEngine;
using testing::RefusingSocket;
using testing::ScopedEnvironment;
using testing::TempDir;

// Both ids are 64 hex digits long and are spliced into the request paths recorded below.
constexpr const char* kWebId = "3f4e1a9b2c7d8e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f";
constexpr const char* kDbId = "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d9c8b";
// Method and path together are the key under which the fake engine stores an answer and counts
// requests, so the same text serves answer() and count().
const std::string kList = "GET /containers/json";

TEST(EngineEndpointsTest, DockerFromDockerHostOrItsSocketAndPodmanFromTheRuntimeFolder) {
    using Environment = std::map<std::string, std::string>;
    const std::vector<std::pair<Environment, std::vector<EngineEndpoint>>> cases{
        {{}, {{"docker", "/var/run/docker.sock"}}},
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {{"docker", "/var/run/docker.sock"}, {"podman", "/run/user/1000/podman/podman.sock"}}},
        {{{"DOCKER_HOST", "unix:///home/dev/.docker/run/docker.sock"}},
         {{"docker", "/home/dev/.docker/run/docker.sock"}}},
        {{{"DOCKER_HOST", "tcp://10.0.0.2:2376"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {{"podman", "/run/user/1000/podman/podman.sock"}}},
        {{{"DOCKER_HOST", ""}}, {{"docker", "/var/run/docker.sock"}}},
        {{{"DOCKER_HOST", "unix://"}}, {}},
        // Podman's socket named as Docker's is asked once.
        {{{"DOCKER_HOST", "unix:///run/user/1000/podman/podman.sock"},
          {"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {{"docker", "/run/user/1000/podman/podman.sock"}}},
        {{{"XDG_RUNTIME_DIR", "relative"}}, {{"docker", "/var/run/docker.sock"}}},
    };
    for (const auto& [environment, expected] : cases) {
        // The lookup is passed in, so the cases do not depend on the machine's environment. A
        // missing name is nullopt, which differs from the empty string that one DOCKER_HOST case
        // supplies.
        const auto endpoints = engineEndpoints([&](const char* name) -> std::optional<std::string> {
            const auto found = environment.find(name);
            if (found == environment.end()) return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(endpoints, expected) << environment.size();
    }
}

// Google Test builds a new fixture for each test, so the clock starts over and no engine is there
// yet; the test decides when something appears on the socket.
class EngineContainerSourceTest : public ::testing::Test {
protected:
    // The path lies in the temporary folder, so a real Docker on the machine is not asked.
    std::string socketPath() const { return folder.str() + "/docker.sock"; }

    // The recorded answers for a web container on `webPort` and a database on `dbPort`.
    void record(FakeContainerEngine& engine, int64_t webPort, int64_t dbPort) {
        // The ports and the project folder are filled into the recorded list at this moment, so a
        // change to `project` has to come before the call to record().
        engine.answer(kList, 200,
                      dockerFixture("containers.json", {{"WEB_PORT", std::to_string(webPort)},
                                                        {"DB_PORT", std::to_string(dbPort)},
                                                        {"PROJECT", project}}),
                      1000);
        engine.answer("GET /containers/" + std::string(kWebId) + "/json", 200,
                      dockerFixture("inspect-web.json"));
        engine.answer("GET /containers/" + std::string(kDbId) + "/json", 200,
                      dockerFixture("inspect-db.json"));
        // One second of CPU is the web container's first reading; a later setCpu() replaces it so
        // that a rate can be worked out.
        setCpu(engine, 1'000'000'000);
        engine.answer("GET /containers/" + std::string(kDbId) + "/stats?stream=false&one-shot=true",
                      200, dockerFixture("stats-db-v1.json"));
        // A stop leaves the container ten seconds to end by itself, a kill none. 204 with an empty
        // body is the engine's answer for success.
        engine.answer("POST /containers/" + std::string(kWebId) + "/stop?t=10", 204, "");
        engine.answer("POST /containers/" + std::string(kWebId) + "/kill", 204, "");
    }
    // The counter is cumulative, in nanoseconds. With one-shot the engine returns a single reading
    // without waiting for a second, so a rate has to come from two requests with a known time
    // between them.
    void setCpu(FakeContainerEngine& engine, uint64_t cpuNs) {
        engine.answer("GET /containers/" + std::string(kWebId) +
                          "/stats?stream=false&one-shot=true",
                      200, dockerFixture("stats-web.json", {{"CPU_NS", std::to_string(cpuNs)}}));
    }

    // Each call gives a source that remembers nothing, which the failure test needs so that every
    // scan there really asks. The clock lambda reads `now` through `this`: adding to `now` ages a
    // source that already exists, and the source must not outlive the fixture.
    EngineContainerSource source() {
        std::vector<ContainerEngine> engines;
        engines.emplace_back("docker", std::make_shared<UnixHttpClient>(socketPath()));
        return EngineContainerSource(std::move(engines), [this] { return now; });
    }

    // Fixed rather than taken from the machine, so that the project folder /home/dev/shop lies
    // below the home folder wherever the tests run.
    ScopedEnvironment home{"HOME", "/home/dev"};
    TempDir folder;
    std::string project = "/home/dev/shop";
    // In nanoseconds, so 1000 s at the start. Tests only move it forward, by 500'000'000 for half
    // a second or by kMaxAgeNs to make a kept list too old.
    uint64_t now = 1'000'000'000'000;
};

TEST_F(EngineContainerSourceTest, ListsTheContainersWithTheirStartAndFigures) {
    FakeContainerEngine engine(socketPath());
    record(engine, 3000, 5432);
    auto containers = source();

    // Only the web port has a listener here, yet both containers are expected: the listeners do
    // not filter the list.
    const auto first = containers.scan({{77, "docker-proxy", 3000}});
    ASSERT_EQ(first.size(), 2U);
    const RunningContainer& web = first[0].container;
    EXPECT_EQ(web.info.name, "shop-web-1");
    EXPECT_EQ(web.displayName, "shop / web");
    EXPECT_EQ(web.workingDirectory, "/home/dev/shop");
    EXPECT_TRUE(web.isDevelopmentProcess) << "Compose's folder is a project folder";
    // The cast cuts the nanoseconds down to the system clock's own tick, so the comparison also
    // holds where that tick is coarser than a nanosecond.
    EXPECT_EQ(web.startDate, SystemTime(std::chrono::seconds(1714555812)) +
                                 std::chrono::duration_cast<SystemTime::duration>(
                                     std::chrono::nanoseconds(123456789)));
    // The expected figure is a difference: 150 MiB less 50 MiB leaves 100 MiB.
    EXPECT_EQ(first[0].memoryBytes, 157286400U - 52428800U);
    EXPECT_EQ(first[0].cpuPercent, 0) << "a rate needs two readings";
    EXPECT_FALSE(first[1].container.isDevelopmentProcess) << "no Compose folder";

    // The figures of a known container are read beside the scans, and a scan shows the latest.
    // Half a second later the container has used a quarter second of CPU: 50 %.
    containers.waitForFigures();
    // The clock and the counter move only after the wait. A reading still under way could
    // otherwise pick up the new time or the new counter and spoil the rate.
    now += 500'000'000;
    setCpu(engine, 1'250'000'000);
    // This scan sets off the second reading but still shows the first one's figures, hence 0.
    // After the wait the next scan shows (1.25 s - 1 s) / 0.5 s = 50 %.
    EXPECT_EQ(containers.scan({{77, "docker-proxy", 3000}})[0].cpuPercent, 0);
    containers.waitForFigures();
    const auto second = containers.scan({{77, "docker-proxy", 3000}});
    ASSERT_EQ(second.size(), 2U);
    EXPECT_DOUBLE_EQ(second[0].cpuPercent, 50);
    EXPECT_EQ(engine.count(kList), 1U) << "the same listeners: the list is kept";
    // Three scans but one inspect: what does not change while the container runs is not asked for
    // again.
    EXPECT_EQ(engine.count("GET /containers/" + std::string(kWebId) + "/json"), 1U);
}

// The running count of list requests, 1, 2, 2, 3, 4, shows when a kept list is given up: on a
// changed set of listeners, at the age of kMaxAgeNs, and after a stop.
TEST_F(EngineContainerSourceTest, AsksAgainWhenTheListenersChangeAfterAStopOrWhenOld) {
    FakeContainerEngine engine(socketPath());
    record(engine, 3000, 5432);
    auto containers = source();
    const std::vector<ListeningPort> ports{{77, "docker-proxy", 3000}};

    containers.scan(ports);
    containers.scan(ports);
    EXPECT_EQ(engine.count(kList), 1U);
    containers.scan({{77, "docker-proxy", 3000}, {78, "docker-proxy", 5432}});
    EXPECT_EQ(engine.count(kList), 2U) << "a new listener";
    containers.scan({{78, "docker-proxy", 5432}, {77, "docker-proxy", 3000}});
    EXPECT_EQ(engine.count(kList), 2U) << "the same set in another order";

    // The list was last fetched at the old `now`, so it is exactly kMaxAgeNs old: the limit itself
    // already counts as too old.
    now += EngineContainerSource::kMaxAgeNs;
    containers.scan({{78, "docker-proxy", 5432}, {77, "docker-proxy", 3000}});
    EXPECT_EQ(engine.count(kList), 3U) << "a kernel forwarder changes no listener";

    // The last argument picks the request: false sends stop?t=10, true sends kill. The counts of
    // one each at the end also show that the stop for podman, with the same id, reached no engine.
    EXPECT_TRUE(containers.stop({kWebId, "shop-web-1", "node:20-alpine", "docker"}, false));
    EXPECT_TRUE(containers.stop({kWebId, "shop-web-1", "node:20-alpine", "docker"}, true));
    EXPECT_FALSE(containers.stop({kWebId, "shop-web-1", "node:20-alpine", "podman"}, false))
        << "no such engine";
    // An id becomes part of the request path, where this text would lead to another one, so it is
    // refused before anything is sent.
    EXPECT_FALSE(containers.stop({"../../version", "x", "y", "docker"}, false))
        << "not an id: never a request";
    // Listeners and time are those of the scan before the stops, so only the stops can explain a
    // fourth list.
    containers.scan({{78, "docker-proxy", 5432}, {77, "docker-proxy", 3000}});
    EXPECT_EQ(engine.count(kList), 4U) << "after a stop";
    const auto requests = engine.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(),
                         "POST /containers/" + std::string(kWebId) + "/stop?t=10"),
              1);
    EXPECT_EQ(std::count(requests.begin(), requests.end(),
                         "POST /containers/" + std::string(kWebId) + "/kill"),
              1);
}

// Every kind of failure has to end in an empty result, not in an exception. A new source for each
// keeps an earlier answer from hiding the failure.
TEST_F(EngineContainerSourceTest, AnEngineThatFailsGivesNoContainersAndNoFigures) {
    const std::vector<ListeningPort> ports{{77, "docker-proxy", 3000}};
    EXPECT_TRUE(source().scan(ports).empty()) << "no socket";
    {
        // The scope ends the refusing socket before the fake engine takes over the same path.
        RefusingSocket refusing(socketPath());
        EXPECT_TRUE(source().scan(ports).empty()) << "refused";
    }
    FakeContainerEngine engine(socketPath());
    record(engine, 3000, 5432);
    engine.setMode(FakeContainerEngine::Mode::garbage);
    EXPECT_TRUE(source().scan(ports).empty()) << "garbage";
    // The scan has to come back although no answer arrives, so this step passes only if waiting
    // has a limit.
    engine.setMode(FakeContainerEngine::Mode::hang);
    EXPECT_TRUE(source().scan(ports).empty()) << "hangs";
    // The engine answers properly again, so the next two failures come from the answer alone:
    // first the status 500, then an object where a list is due.
    engine.setMode(FakeContainerEngine::Mode::answer);
    engine.answer(kList, 500, R"({"message":"server error"})");
    EXPECT_TRUE(source().scan(ports).empty()) << "an error";
    engine.answer(kList, 200, R"({"message":"not a list"})");
    EXPECT_TRUE(source().scan(ports).empty()) << "not a list";

    // Figures the engine cannot give are none, and not asked for again while the containers
    // stay the same.
    record(engine, 3000, 5432);
    engine.answer("GET /containers/" + std::string(kWebId) + "/stats?stream=false&one-shot=true",
                  404, R"({"message":"no such container"})");
    // The failed scans above already asked for the list, so later counts are measured from here.
    const size_t lists = engine.count(kList);
    auto containers = source();
    auto samples = containers.scan(ports);
    ASSERT_EQ(samples.size(), 2U);
    EXPECT_EQ(samples[0].memoryBytes, 0U);
    EXPECT_EQ(samples[1].memoryBytes, 0U);
    containers.scan(ports);
    now += EngineContainerSource::kMaxAgeNs;
    containers.scan(ports);
    // Three scans make two lists: the first scan's and the one after kMaxAgeNs. The scan between
    // them uses the kept list.
    EXPECT_EQ(engine.count(kList), lists + 2);
    EXPECT_EQ(engine.count("GET /containers/" + std::string(kWebId) +
                           "/stats?stream=false&one-shot=true"),
              1U)
        << "the same containers listed again";
    containers.scan({{77, "docker-proxy", 3000}, {78, "docker-proxy", 5432}});
    EXPECT_EQ(engine.count("GET /containers/" + std::string(kWebId) +
                           "/stats?stream=false&one-shot=true"),
              1U)
        << "nor on new listeners while the containers stay the same";
}

} // namespace
} // namespace tarnwick
