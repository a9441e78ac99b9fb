// The machine a developer has: whatever runs here now, plus 300 idle processes and 3
// listening servers so that every machine measures about the same. Round by round, `tarnwick
// list`, `tarnwick --version`, ss, lsof and the floor of any lister (the socket table and one
// walk of the descriptor links, bench/floor_lister); medians and the ratios the project aims
// for. With --compare, another build's `tarnwick` runs in the same rounds, alternately.
//
//   everyday_bench PATH-TO-tarnwick [--runs N] [--compare PATH-TO-OTHER-tarnwick]
#include "LoadGenerator.hpp"
#include "Measure.hpp"
#include "discovery/LsofSocketSource.hpp"

#include <cstdio>
#include <dirent.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using tarnwick::bench::Cost;

// Each contender is one Tool that carries its command, its samples and finally its median through
// the whole program. The rounds append to runs, the table loop then fills median, and the ratios
// read those medians by position in the vector. That makes the order of the entries part of the
// logic, not just of the display. Both load generators must be ready before the first round and
// stay in scope until main returns. A failed run leaves its tool with fewer samples and also turns
// the exit status to 1.
struct Tool {
    std::string label;
    std::vector<std::string> command;
    std::vector<Cost> runs{};
    std::optional<Cost> median{};
};

// Applies one field to both costs, so wall time is never divided by CPU time. An empty median or a
// divisor of zero prints n/a instead of a meaningless quotient.
void ratio(const char* label, const std::optional<Cost>& a, const std::optional<Cost>& b,
           double Cost::*field, const char* goal) {
    if (!a || !b || (*b).*field <= 0)
        std::printf("  %-44s %8s   goal %s\n", label, "n/a", goal);
    else
        std::printf("  %-44s %8.3f   goal %s\n", label, (*a).*field / (*b).*field, goal);
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::bench;
    std::string tarnwick;
    std::string other;
    int runs = 21;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The two known options have to be tested before the general "--" branch, which would
        // otherwise swallow them with their values. Text that atoi cannot read gives 0, which the
        // check after the loop turns into the usage message.
        if (argument == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (argument == "--compare" && i + 1 < argc)
            other = argv[++i];
        else if (argument.starts_with("--") && i + 1 < argc)
            ++i; // the other benchmarks' load options: this one's load is fixed
        else if (tarnwick.empty())
            tarnwick = argument;
    }
    const std::string self = argv[0];
    // Looks for the helper beside this executable: "build/bench/everyday_bench" has its last slash
    // at 11, so the first 12 characters are kept. Without a slash, npos + 1 wraps to 0 and the
    // bare name "floor_lister" remains.
    const std::string floor = self.substr(0, self.rfind('/') + 1) + "floor_lister";
    if (tarnwick.empty() || runs < 1) {
        std::fprintf(stderr,
                     "usage: everyday_bench PATH-TO-tarnwick [--runs N] [--compare PATH]\n");
        return 2;
    }
    // The arguments are processes, ports and files, so this one only adds idle processes, while
    // the next adds three with one port each.
    LoadGenerator idle(300, 0, 0);
    LoadGenerator servers(3, 1, 0);
    if (!idle.ready() || !servers.ready()) {
        std::fprintf(stderr, "the load could not be started\n");
        return 1;
    }
    size_t processes = 0;
    // Counts entries whose names start with 1 to 9, which takes in the pids and passes over names
    // such as "self". It runs after the load has started, so the load is part of the total. If
    // /proc cannot be opened the count stays 0 and the benchmark goes on, as the number is only
    // printed.
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc))
            processes += entry->d_name[0] >= '1' && entry->d_name[0] <= '9';
        closedir(proc);
    }
    std::printf("everyday shape: the machine plus 300 idle processes and 3 listening servers "
                "(%zu processes), %d rounds\n\n",
                processes, runs);

    // The medians below are fetched by index 0 to 4, so a new entry belongs at the end, or those
    // indexes must change with it.
    std::vector<Tool> tools{
        {"ss -Htlnp", {"/usr/bin/ss", "-Htlnp"}},
        {"lsof -nP -iTCP -sTCP:LISTEN +c0 -Fpcn",
         {tarnwick::lsofPath(), "-nP", "-iTCP", "-sTCP:LISTEN", "+c0", "-Fpcn"}},
        {"floor (socket table + descriptor walk)", {floor}},
        {"tarnwick list --all --json --interval 0",
         {tarnwick, "list", "--all", "--json", "--interval", "0"}},
        {"tarnwick --version", {tarnwick, "--version"}},
    };
    // These land at indexes 5 and 6. Only 5 is used in a ratio; the version run appears in the
    // table alone.
    if (!other.empty()) {
        tools.push_back({"compared: list --all --json --interval 0",
                         {other, "list", "--all", "--json", "--interval", "0"}});
        tools.push_back({"compared: --version", {other, "--version"}});
    }
    bool failed = false;
    for (int round = 0; round < runs; ++round)
        for (Tool& tool : tools) {
            if (auto cost = measureProgram(tool.command, 1))
                tool.runs.push_back(*cost);
            else
                failed = true;
        }
    if (failed) std::fprintf(stderr, "a run failed; its tool shows the rounds that did not\n");
    std::printf("  %-44s %8s %8s\n", "median of the rounds", "wall ms", "CPU ms");
    for (Tool& tool : tools) {
        tool.median = medianCost(tool.runs);
        if (tool.median)
            std::printf("  %-44s %8.2f %8.2f\n", tool.label.c_str(), tool.median->wallMs,
                        tool.median->cpuMs);
        else
            std::printf("  %-44s %8s %8s\n", tool.label.c_str(), "n/a", "n/a");
    }
    // References into the vector are sound here because nothing is added to it after this point; a
    // later push_back could leave them dangling.
    const auto& ss = tools[0].median;
    const auto& lsof = tools[1].median;
    const auto& bare = tools[2].median;
    const auto& list = tools[3].median;
    const auto& version = tools[4].median;
    std::printf("\nratios\n");
    ratio("tarnwick list CPU / ss CPU", list, ss, &Cost::cpuMs, "<= 0.8");
    ratio("tarnwick list wall / ss wall", list, ss, &Cost::wallMs, "<= 0.8");
    ratio("tarnwick list CPU / floor CPU", list, bare, &Cost::cpuMs, "<= 2");
    ratio("tarnwick list wall / floor wall", list, bare, &Cost::wallMs, "<= 2");
    ratio("lsof wall / tarnwick list wall", lsof, list, &Cost::wallMs, "(>= 3)");
    ratio("tarnwick --version CPU / ss CPU", version, ss, &Cost::cpuMs, "(none)");
    // An absolute time, so it bypasses ratio. The text is cut to five characters, not rounded:
    // 1.234567 shows as 1.234 and 12.345678 as 12.34.
    std::printf("  %-44s %8s   goal <= 2 ms\n", "tarnwick --version CPU ms",
                version ? std::to_string(version->cpuMs).substr(0, 5).c_str() : "n/a");
    if (!other.empty()) {
        ratio("tarnwick list CPU / compared list CPU", list, tools[5].median, &Cost::cpuMs,
              "(none)");
        ratio("tarnwick list wall / compared list wall", list, tools[5].median, &Cost::wallMs,
              "(none)");
    }
    // The table is printed even after a failure, so a script has to look at the status to learn
    // that some samples are missing.
    return failed ? 1 : 0;
}
