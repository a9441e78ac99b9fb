#pragma once

// Measuring programs and in-process work for the benchmarks: wall time and CPU time (the
// children's for a program), medians over runs, and the load options both benchmarks take.
#include <chrono>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tarnwick::bench {

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuMs(const rusage& usage);
double median(std::vector<double> values);
std::optional<Cost> medianCost(const std::vector<Cost>& costs);
// The median of `runs` runs of a program with its output discarded; nothing when a run fails
// to start or exits with a failure status.
std::optional<Cost> measureProgram(const std::vector<std::string>& command, int runs);

template <typename F> Cost measureInProcess(F&& work) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    auto start = std::chrono::steady_clock::now();
    work();
    auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    getrusage(RUSAGE_SELF, &after);
    return {wall.count(), cpuMs(after) - cpuMs(before)};
}

// --runs N, --processes N, --ports N, --files N; other arguments are left for the caller.
struct LoadOptions {
    int runs = 5;
    int processes = 200;
    int ports = 5;
    int files = 1000;
    std::vector<std::string> rest;
};
LoadOptions parseLoadOptions(int argc, char** argv);
void printLoad(const LoadOptions& options);

} // namespace tarnwick::bench
