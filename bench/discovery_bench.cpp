// Measures a cold `tarnwick list` against ss and lsof, and a repeated in-process scan of
// the native socket source against ss, under a load of listening processes with many open
// files. Prints medians and the ratios the project aims for.
//
//   discovery_bench [PATH-TO-tarnwick] [--runs N] [--processes N] [--files N]
#include "LoadGenerator.hpp"
#include "discovery/LsofSocketSource.hpp"
#include "discovery/linux/NativeSocketSource.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuMs(const rusage& usage) {
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One run of a program with its output discarded; nothing when it fails to run or exits
// with a failure status.
std::optional<Cost> runOnce(const std::vector<std::string>& command) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> texts = command;
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    auto wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return Cost{wall.count(), cpuMs(usage)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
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
    return Cost{median(walls), median(cpus)};
}

std::optional<Cost> measureProgram(const std::vector<std::string>& command, int runs) {
    std::vector<Cost> costs;
    for (int i = 0; i < runs; ++i) {
        auto cost = runOnce(command);
        if (!cost) return std::nullopt;
        costs.push_back(*cost);
    }
    return medianCost(costs);
}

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

std::string figure(const std::optional<Cost>& cost, double Cost::*field) {
    if (!cost) return "n/a";
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", (*cost).*field);
    return text;
}

void ratio(const char* label, const std::optional<Cost>& a, double Cost::*fa,
           const std::optional<Cost>& b, double Cost::*fb, const char* goal) {
    if (!a || !b || (*b).*fb <= 0) {
        std::printf("  %-46s %10s   goal %s\n", label, "n/a", goal);
        return;
    }
    std::printf("  %-46s %10.3f   goal %s\n", label, (*a).*fa / (*b).*fb, goal);
}

} // namespace

int main(int argc, char** argv) {
    std::string tarnwick;
    int runs = 5;
    int processes = 200;
    int ports = 5;
    int files = 1000;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--processes" && i + 1 < argc)
            processes = std::atoi(argv[++i]);
        else if (argument == "--files" && i + 1 < argc)
            files = std::atoi(argv[++i]);
        else
            tarnwick = argument;
    }

    std::printf(
        "load: %d processes x %d listening ports x %d other open files, median of %d runs\n",
        processes, ports, files, runs);
    tarnwick::bench::LoadGenerator load(processes, ports, files);
    if (!load.ready()) {
        std::fprintf(stderr, "the load could not be started (descriptor limit?)\n");
        return 1;
    }

    auto ss = measureProgram({"/usr/bin/ss", "-Htlnp"}, runs);
    auto lsof = measureProgram(
        {tarnwick::lsofPath(), "-nP", "-iTCP", "-sTCP:LISTEN", "+c0", "-Fpcn"}, runs);
    std::optional<Cost> list;
    if (!tarnwick.empty())
        list = measureProgram({tarnwick, "list", "--all", "--json", "--interval", "0"}, runs);

    std::vector<Cost> cold;
    std::vector<Cost> repeated;
    size_t found = 0;
    for (int i = 0; i < runs; ++i) {
        tarnwick::NativeSocketSource source;
        cold.push_back(measureInProcess([&] { found = source.scan().size(); }));
        for (int k = 0; k < 3; ++k)
            repeated.push_back(measureInProcess([&] { source.scan(); }));
    }
    auto coldCost = medianCost(cold);
    auto repeatedCost = medianCost(repeated);

    std::printf("native scan found %zu records\n\n", found);
    std::printf("  %-46s %10s %10s\n", "", "wall ms", "CPU ms");
    auto row = [](const char* label, const std::optional<Cost>& cost) {
        std::printf("  %-46s %10s %10s\n", label, figure(cost, &Cost::wallMs).c_str(),
                    figure(cost, &Cost::cpuMs).c_str());
    };
    row("ss -Htlnp", ss);
    row("lsof -nP -iTCP -sTCP:LISTEN +c0 -Fpcn", lsof);
    row("tarnwick list --all --json --interval 0", list);
    row("NativeSocketSource cold scan (in process)", coldCost);
    row("NativeSocketSource repeated scan, no change", repeatedCost);
    std::printf("\nratios\n");
    ratio("tarnwick list CPU / ss CPU", list, &Cost::cpuMs, ss, &Cost::cpuMs, "<= 1");
    ratio("tarnwick list wall / ss wall", list, &Cost::wallMs, ss, &Cost::wallMs, "<= 0.5");
    ratio("lsof wall / tarnwick list wall", lsof, &Cost::wallMs, list, &Cost::wallMs, ">= 3");
    ratio("native cold scan CPU / ss CPU", coldCost, &Cost::cpuMs, ss, &Cost::cpuMs, "(<= 1)");
    ratio("native cold scan wall / ss wall", coldCost, &Cost::wallMs, ss, &Cost::wallMs,
          "(<= 0.5)");
    ratio("ss CPU / repeated scan CPU", ss, &Cost::cpuMs, repeatedCost, &Cost::cpuMs, ">= 100");
    return 0;
}
