// Measures what the container engines cost the steady refresh: the scan pipeline over this
// machine and a load of listening processes, with and without a stand-in Docker engine that
// lists --containers running containers, each publishing a port and answering its stats. The
// two pipelines scan in turn, caches warm, and the ratio of their medians is the engine's
// share: in wall time what a scan waits for, in CPU time also the stats reading it starts
// beside it. The engine runs in a child process, so its own work is not counted.
//
// Each of --runs takes 21 scans of each pipeline, in turn and in every order.
//
//   container_bench [--runs N] [--processes N] [--ports N] [--files N] [--containers N]
#include "LoadGenerator.hpp"
#include "Measure.hpp"
#include "base/UnixHttpClient.hpp"
#include "discovery/EngineContainerSource.hpp"
#include "discovery/ScanPipeline.hpp"
#include "state/SystemParts.hpp"
#include "tests/support/FakeContainerEngine.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using tarnwick::bench::Cost;
using tarnwick::bench::measureInProcess;
using tarnwick::bench::median;

std::string containerId(int i) {
    char id[65];
    std::snprintf(id, sizeof id, "%064x", i + 1);
    return id;
}

// The engine's answers for `count` Compose containers on ports from 21000 up: below the
// kernel's ephemeral range, where the load listens, so nothing on the host holds them, as
// when the engine forwards in the kernel.
void record(tarnwick::testing::FakeContainerEngine& engine, int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        const std::string id = containerId(i);
        const std::string port = std::to_string(21000 + i);
        list += std::string(i ? "," : "") + R"({"Id":")" + id + R"(","Names":["/bench-web-)" +
                std::to_string(i) + R"("],"Image":"node:20","State":"running","Ports":[)" +
                R"({"IP":"0.0.0.0","PrivatePort":3000,"PublicPort":)" + port +
                R"(,"Type":"tcp"}],"Labels":{"com.docker.compose.project":"bench",)" +
                R"("com.docker.compose.service":"web)" + std::to_string(i) +
                R"(","com.docker.compose.project.working_dir":"/home/dev/bench"}})";
        engine.answer("GET /containers/" + id + "/json", 200,
                      tarnwick::testing::dockerFixture("inspect-web.json"));
        engine.answer("GET /containers/" + id + "/stats?stream=false&one-shot=true", 200,
                      tarnwick::testing::dockerFixture("stats-web.json",
                                                       {{"CPU_NS", std::to_string(i * 1000)}}));
    }
    engine.answer("GET /containers/json", 200, list + "]");
}

// A child process that serves the stand-in engine on `socketPath` until it is killed.
pid_t startEngine(const std::string& socketPath, int containers) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        tarnwick::testing::FakeContainerEngine engine(socketPath);
        record(engine, containers);
        const char byte = engine.listening() ? 1 : 0;
        [[maybe_unused]] const auto written = write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    const bool up = child > 0 && read(ready[0], &byte, 1) == 1 && byte == 1;
    close(ready[0]);
    return up ? child : -1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::bench;
    LoadOptions options = parseLoadOptions(argc, argv);
    int containers = 10;
    for (size_t i = 0; i + 1 < options.rest.size(); ++i)
        if (options.rest[i] == "--containers") containers = std::atoi(options.rest[i + 1].c_str());
    printLoad(options);
    std::printf("stand-in engine: %d running containers, each publishing one port\n", containers);

    char folder[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string socketPath = std::string(folder) + "/docker.sock";
    // Both fork: before any thread exists.
    const pid_t engine = startEngine(socketPath, containers);
    LoadGenerator load(options.processes, options.ports, options.files);
    if (engine < 0 || !load.ready()) {
        std::fprintf(stderr, "the engine or the load could not be started\n");
        if (engine > 0) kill(engine, SIGKILL);
        return 1;
    }

    // Each pipeline its own parts: the socket source and the process folders keep state
    // between scans, which a shared one would hand from one pipeline to the next.
    std::vector<tarnwick::ContainerEngine> engines;
    engines.emplace_back("docker", std::make_shared<tarnwick::UnixHttpClient>(socketPath));
    auto source = std::make_shared<tarnwick::EngineContainerSource>(std::move(engines));
    tarnwick::DiscoverySources withSources = tarnwick::systemParts().discovery;
    withSources.containers = source;
    tarnwick::DiscoverySources withoutSources = tarnwick::systemParts().discovery;
    withoutSources.containers = nullptr;
    // The usual machine: engines' sockets to ask, and none there.
    std::vector<tarnwick::ContainerEngine> absent;
    absent.emplace_back("docker",
                        std::make_shared<tarnwick::UnixHttpClient>(socketPath + ".missing"));
    tarnwick::DiscoverySources missingSources = tarnwick::systemParts().discovery;
    missingSources.containers =
        std::make_shared<tarnwick::EngineContainerSource>(std::move(absent));
    tarnwick::ScanPipeline without(withoutSources);
    tarnwick::ScanPipeline missing(missingSources);
    tarnwick::ScanPipeline with(withSources);

    size_t rowsWithout = 0, rowsWith = 0;
    const Cost firstWithout = measureInProcess([&] { rowsWithout = without.scan(true).size(); });
    const Cost firstWith = measureInProcess([&] { rowsWith = with.scan(true).size(); });
    missing.scan(true);
    std::vector<double> wallsWithout, cpusWithout, wallsMissing, cpusMissing, wallsWith, cpusWith;
    const std::vector<std::function<void()>> turns{
        [&] {
            const Cost cost = measureInProcess([&] { rowsWithout = without.scan(true).size(); });
            wallsWithout.push_back(cost.wallMs);
            cpusWithout.push_back(cost.cpuMs);
        },
        [&] {
            const Cost cost = measureInProcess([&] { missing.scan(true); });
            wallsMissing.push_back(cost.wallMs);
            cpusMissing.push_back(cost.cpuMs);
        },
        [&] {
            const Cost cost = measureInProcess([&] { rowsWith = with.scan(true).size(); });
            // The figures' reading that the scan started is Tarnwick's work too, if not its
            // wait.
            const Cost figures = measureInProcess([&] { source->waitForFigures(); });
            wallsWith.push_back(cost.wallMs);
            cpusWith.push_back(cost.cpuMs + figures.cpuMs);
        },
    };
    // Each in every place of the order.
    for (int i = 0; i < std::max(options.runs, 1) * 21; ++i)
        for (size_t turn = 0; turn < turns.size(); ++turn)
            turns[(turn + static_cast<size_t>(i)) % turns.size()]();
    kill(engine, SIGKILL);
    waitpid(engine, nullptr, 0);
    unlink(socketPath.c_str());
    rmdir(folder);

    std::printf("rows per scan: %zu without the engine, %zu with it\n\n", rowsWithout, rowsWith);
    std::printf("  %-52s %10s %10s\n", "", "wall ms", "CPU ms");
    std::printf("  %-52s %10.2f %10.2f\n", "first scan (cold) without an engine",
                firstWithout.wallMs, firstWithout.cpuMs);
    std::printf("  %-52s %10.2f %10.2f\n", "first scan (cold) with the engine: list, inspect",
                firstWith.wallMs, firstWith.cpuMs);
    std::printf("  %-52s %10.2f %10.2f\n", "steady refresh without an engine", median(wallsWithout),
                median(cpusWithout));
    std::printf("  %-52s %10.2f %10.2f\n", "steady refresh, engine socket missing",
                median(wallsMissing), median(cpusMissing));
    std::printf("  %-52s %10.2f %10.2f\n", "steady refresh with the engine (CPU: with its stats)",
                median(wallsWith), median(cpusWith));
    std::printf("\nratios\n  %-52s %10.3f\n  %-52s %10.3f\n",
                "steady refresh wall, socket missing / without",
                median(wallsMissing) / std::max(median(wallsWithout), 1e-3),
                "steady refresh CPU, socket missing / without",
                median(cpusMissing) / std::max(median(cpusWithout), 1e-3));
    std::printf("  %-52s %10.3f\n  %-52s %10.3f\n",
                "steady refresh wall, with / without the engine",
                median(wallsWith) / std::max(median(wallsWithout), 1e-3),
                "steady refresh CPU, with / without the engine",
                median(cpusWith) / std::max(median(cpusWithout), 1e-3));
    return 0;
}
