/*
 * Times whole programs, reduces repeated costs to medians and reads the benchmarks' load options.
 * measureProgram has runOnce spawn the command once per run, and a single failed run empties the
 * whole result. Otherwise medianCost takes the medians of wall and CPU time separately.
 */
#include "Measure.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnwick::bench {

namespace {

// One run of a program with its output discarded; nothing when it fails to run or exits
// with a failure status.
std::optional<Cost> runOnce(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn takes pointers to mutable text, so argv points into this copy, which has to
    // outlive the call.
    std::vector<std::string> texts = command;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    // The first element is used as a path as it stands; posix_spawn does not search PATH.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this child alone, where RUSAGE_CHILDREN would add up all runs so
    // far.
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return Cost{wall.count(), cpuMs(usage)};
}

} // namespace

double cpuMs(const rusage& usage) {
    // For example, 1 s and 250000 µs give 1250 ms.
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // The list must not be empty. Sorted values 1, 2, 4, 10 give (2 + 4) / 2 = 3, while 1, 2, 4
    // give the middle one, 2.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<Cost> medianCost(const std::vector<Cost>& costs) {
    if (costs.empty()) return std::nullopt;
    std::vector<double> walls;
    std::vector<double> cpus;
    for (const Cost& cost : costs) {
        walls.push_back(cost.wallMs);
        cpus.push_back(cost.cpuMs);
    }
    // The two figures can come from different runs: wall/CPU pairs 10/2, 12/1 and 11/3 give 11
    // from the third and 2 from the first.
    return Cost{median(walls), median(cpus)};
}

std::optional<Cost> measureProgram(const std::vector<std::string>& command, int runs) {
    std::vector<Cost> costs;
    // With zero or fewer runs nothing is collected, and medianCost answers with nothing.
    for (int i = 0; i < runs; ++i) {
        auto cost = runOnce(command);
        if (!cost) return std::nullopt;
        costs.push_back(*cost);
    }
    return medianCost(costs);
}

LoadOptions parseLoadOptions(int argc, char** argv) {
    LoadOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option in last place has no value to take and falls through to rest. Text that is not
        // a number reads as 0, which becomes 1 for runs but stays 0 for the others.
        if (argument == "--runs" && i + 1 < argc)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--processes" && i + 1 < argc)
            options.processes = std::atoi(argv[++i]);
        else if (argument == "--ports" && i + 1 < argc)
            options.ports = std::atoi(argv[++i]);
        else if (argument == "--files" && i + 1 < argc)
            options.files = std::atoi(argv[++i]);
        else
            options.rest.push_back(argument);
    }
    return options;
}

void printLoad(const LoadOptions& options) {
    std::printf(
        "load: %d processes x %d listening ports x %d other open files, median of %d runs\n",
        options.processes, options.ports, options.files, options.runs);
}

} // namespace tarnwick::bench
