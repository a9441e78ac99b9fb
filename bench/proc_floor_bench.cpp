// The least /proc reading that a row of `tarnwick list` needs, and what spreading it over
// walkers costs: each process's stat, executable and working directory links, its command
// line where the name in stat is cut at 15 bytes, and the links of its descriptors, read by 1, 2,
// 3, 4 and 8 forked walkers that share nothing, beside ss and `tarnwick list` in one run. The
// walkers read without parsing, keeping or printing anything: their CPU is a floor for any lister
// that reads the same files, and the growth of that CPU with the walkers is the kernel's and the
// machine's, not a lister's.
//
//   proc_floor_bench [PATH-TO-tarnwick] [--runs N] [--processes N] [--ports N] [--files N]
#include "LoadGenerator.hpp"
#include "Measure.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using tarnwick::bench::Cost;

constexpr int walkerCounts[] = {1, 2, 3, 4, 8};

std::vector<int> listPids() {
    std::vector<int> pids;
    DIR* proc = opendir("/proc");
    if (!proc) return pids;
    while (const dirent* entry = readdir(proc))
        if (const int pid = std::atoi(entry->d_name); pid > 0) pids.push_back(pid);
    closedir(proc);
    return pids;
}

// Runs in a forked child: system calls and stack buffers only.
void readLink(int dir, const char* name) {
    char target[4096];
    [[maybe_unused]] ssize_t length = readlinkat(dir, name, target, sizeof target);
}

void walkProcess(int pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d", pid);
    const int dir = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    char buffer[32768];
    if (const int stat = openat(dir, "stat", O_RDONLY | O_CLOEXEC); stat >= 0) {
        const ssize_t read = pread(stat, buffer, 4096, 0);
        close(stat);
        // "PID (NAME) ...": a name of 15 bytes may be cut, and the row's command then comes
        // from the arguments.
        const char* first =
            read > 0 ? static_cast<const char*>(memchr(buffer, '(', std::min<size_t>(read, 64)))
                     : nullptr;
        const char* last =
            read > 0 ? static_cast<const char*>(memrchr(buffer, ')', read)) : nullptr;
        if (first && last && last - first - 1 == 15)
            if (const int cmdline = openat(dir, "cmdline", O_RDONLY | O_CLOEXEC); cmdline >= 0) {
                [[maybe_unused]] ssize_t got = pread(cmdline, buffer, 4096, 0);
                close(cmdline);
            }
    }
    readLink(dir, "exe");
    readLink(dir, "cwd");
    if (const int fds = openat(dir, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC); fds >= 0) {
        for (long n; (n = syscall(SYS_getdents64, fds, buffer, sizeof buffer)) > 0;) {
            for (long offset = 0; offset < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                if (entry->d_name[0] != '.') readLink(fds, entry->d_name);
            }
        }
        close(fds);
    }
    close(dir);
}

// `walkers` children walk every `walkers`-th pid each; their CPU together and the wall time
// until the last is done.
std::optional<Cost> measureWalkers(const std::vector<int>& pids, int walkers) {
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int w = 0; w < walkers; ++w) {
        const pid_t child = fork();
        if (child < 0) break;
        if (child == 0) {
            for (size_t i = static_cast<size_t>(w); i < pids.size(); i += walkers)
                walkProcess(pids[i]);
            _exit(0);
        }
        children.push_back(child);
    }
    bool ok = static_cast<int>(children.size()) == walkers;
    for (const pid_t child : children) {
        int status = 0;
        ok = waitpid(child, &status, 0) == child && WIFEXITED(status) && ok;
    }
    const auto wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    if (!ok) return std::nullopt;
    return Cost{wall.count(), tarnwick::bench::cpuMs(after) - tarnwick::bench::cpuMs(before)};
}

void row(const char* label, const std::optional<Cost>& cost) {
    if (cost)
        std::printf("  %-46s %10.2f %10.2f\n", label, cost->wallMs, cost->cpuMs);
    else
        std::printf("  %-46s %10s %10s\n", label, "n/a", "n/a");
}

void ratio(const char* label, const std::optional<Cost>& a, double Cost::*fa,
           const std::optional<Cost>& b, double Cost::*fb) {
    if (a && b && (*b).*fb > 0)
        std::printf("  %-46s %10.3f\n", label, (*a).*fa / (*b).*fb);
    else
        std::printf("  %-46s %10s\n", label, "n/a");
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::bench;
    const LoadOptions options = parseLoadOptions(argc, argv);
    const std::string tarnwick = options.rest.empty() ? "" : options.rest.front();
    printLoad(options);
    LoadGenerator load(options.processes, options.ports, options.files);
    if (!load.ready()) {
        std::fprintf(stderr, "the load could not be started (descriptor limit?)\n");
        return 1;
    }
    const std::vector<int> pids = listPids();

    // Round by round, so that the machine's load, which moves, weighs on every figure alike.
    const std::vector<std::string> ssCommand{"/usr/bin/ss", "-Htlnp"};
    const std::vector<std::string> listCommand{tarnwick, "list",       "--all",
                                               "--json", "--interval", "0"};
    std::vector<Cost> ssRuns, listRuns;
    std::vector<std::vector<Cost>> walkerRuns(std::size(walkerCounts));
    bool failed = false;
    auto add = [&](std::vector<Cost>& into, const std::optional<Cost>& cost) {
        if (cost)
            into.push_back(*cost);
        else
            failed = true;
    };
    for (int run = 0; run < options.runs; ++run) {
        add(ssRuns, measureProgram(ssCommand, 1));
        if (!tarnwick.empty()) add(listRuns, measureProgram(listCommand, 1));
        for (size_t i = 0; i < std::size(walkerCounts); ++i)
            add(walkerRuns[i], measureWalkers(pids, walkerCounts[i]));
    }
    if (failed) std::fprintf(stderr, "a run of ss, tarnwick or a walker failed\n");

    const auto ss = medianCost(ssRuns);
    const auto list = medianCost(listRuns);
    std::vector<std::optional<Cost>> walkers;
    for (const auto& runs : walkerRuns)
        walkers.push_back(medianCost(runs));
    std::printf("%zu processes walked\n\n", pids.size());
    std::printf("  %-46s %10s %10s\n", "", "wall ms", "CPU ms");
    row("ss -Htlnp", ss);
    row("tarnwick list --all --json --interval 0", list);
    char label[64];
    for (size_t i = 0; i < walkers.size(); ++i) {
        std::snprintf(label, sizeof label, "least reading, %d walker%s", walkerCounts[i],
                      walkerCounts[i] == 1 ? "" : "s");
        row(label, walkers[i]);
    }
    std::printf("\nratios\n");
    for (size_t i = 0; i < walkers.size(); ++i) {
        std::snprintf(label, sizeof label, "%d walker%s: CPU / ss CPU", walkerCounts[i],
                      walkerCounts[i] == 1 ? "" : "s");
        ratio(label, walkers[i], &Cost::cpuMs, ss, &Cost::cpuMs);
        std::snprintf(label, sizeof label, "%d walker%s: wall / ss wall", walkerCounts[i],
                      walkerCounts[i] == 1 ? "" : "s");
        ratio(label, walkers[i], &Cost::wallMs, ss, &Cost::wallMs);
    }
    ratio("tarnwick list CPU / 1 walker CPU", list, &Cost::cpuMs, walkers.front(), &Cost::cpuMs);
    return 0;
}
