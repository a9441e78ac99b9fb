// Measures the application's scan cycle under a load of listening processes with many open
// files: one steady-state refresh (caches warm) against `ss -Htlnp`, and the cost of the
// running state with the panel closed (slow timer only), averaged over ten minutes by
// default: CPU seconds per minute and resident memory. The scans re-read every process within
// a bound, a share of them at each scan, so any window of a few minutes holds its share.
//
//   scan_cycle_bench [--runs N] [--processes N] [--ports N] [--files N] [--idle-seconds S]
#include "LoadGenerator.hpp"
#include "Measure.hpp"
#include "state/SystemDependencies.hpp"
#include "state/TarnwickViewModel.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using tarnwick::bench::Cost;
using tarnwick::bench::median;

double selfCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return tarnwick::bench::cpuMs(usage) / 1e3;
}

// One refresh to its end, waiting in an event loop as the application does: a loop that
// polled for events would spin and count its own spinning as the scan's cost.
// `start` begins the scan; by default a refresh.
Cost refreshOnce(tarnwick::TarnwickViewModel& model, const std::function<void()>& start = {}) {
    QEventLoop loop;
    auto connection = QObject::connect(&model.scanCycle(), &tarnwick::ScanCycle::scanFinished,
                                       &loop, &QEventLoop::quit, Qt::QueuedConnection);
    const double cpu = selfCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    if (start)
        start();
    else
        model.scanCycle().refresh();
    loop.exec();
    QObject::disconnect(connection);
    return {clock.nsecsElapsed() / 1e6, (selfCpuSeconds() - cpu) * 1e3};
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::bench;
    LoadOptions options = parseLoadOptions(argc, argv);
    double idleSeconds = 600;
    for (size_t i = 0; i + 1 < options.rest.size(); ++i)
        if (options.rest[i] == "--idle-seconds")
            idleSeconds = std::atof(options.rest[i + 1].c_str());
    const int runs = options.runs;
    printLoad(options);
    // The load forks: start it before any thread exists.
    LoadGenerator load(options.processes, options.ports, options.files);
    if (!load.ready()) {
        std::fprintf(stderr, "the load could not be started (descriptor limit?)\n");
        return 1;
    }
    QCoreApplication app(argc, argv);

    char folder[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    auto dependencies = tarnwick::systemDependencies();
    dependencies.preferencesPath = std::string(folder) + "/preferences.json";
    tarnwick::TarnwickViewModel model(dependencies);
    // Showing every listening process starts the first, cold scan.
    const Cost first = refreshOnce(model, [&] { model.settings().setShowAll(true); });
    refreshOnce(model); // the metrics sampler and caches are warm from here on
    std::vector<double> walls, cpus, ssWalls, ssCpus;
    for (int i = 0; i < runs; ++i) {
        const Cost scan = refreshOnce(model);
        walls.push_back(scan.wallMs);
        cpus.push_back(scan.cpuMs);
        const Cost ss = measureProgram({"/usr/bin/ss", "-Htlnp"}, 1).value_or(Cost{});
        ssWalls.push_back(ss.wallMs);
        ssCpus.push_back(ss.cpuMs);
    }
    const size_t rows = model.navigation().processes().size();
    std::printf("rows per scan: %zu\n\n", rows);
    std::printf("  %-44s %10s %10s\n", "", "wall ms", "CPU ms");
    std::printf("  %-44s %10.2f %10.2f\n", "first refresh (cold caches)", first.wallMs,
                first.cpuMs);
    std::printf("  %-44s %10.2f %10.2f\n", "steady-state refresh (caches warm)", median(walls),
                median(cpus));
    std::printf("  %-44s %10.2f %10.2f\n", "ss -Htlnp", median(ssWalls), median(ssCpus));
    std::printf("\nratios\n  %-44s %10.3f   goal >= 100\n  %-44s %10.3f\n",
                "ss CPU / steady-state refresh CPU", median(ssCpus) / std::max(median(cpus), 1e-3),
                "steady-state refresh wall / ss wall",
                median(walls) / std::max(median(ssWalls), 1e-3));

    // The running state with the panel closed: only the slow timer scans.
    if (idleSeconds > 0) {
        model.scanCycle().startMonitoring();
        const double cpu = selfCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(idleSeconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        const double used = selfCpuSeconds() - cpu;
        std::printf("\nidle, panel closed (slow timer every %.0f s), averaged over %.0f s with "
                    "its share of the bounding re-reads\n",
                    model.scanCycle().slowInterval(), idleSeconds);
        std::printf("  %-44s %10.3f   goal <= 0.05\n  %-44s %10ld\n", "CPU seconds per minute",
                    used * 60 / idleSeconds, "resident memory KiB", residentKiB());
    }
    std::remove((std::string(folder) + "/preferences.json").c_str());
    rmdir(folder);
    return 0;
}
