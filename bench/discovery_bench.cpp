// Measures a cold `tarnwick list` against ss and lsof, and a repeated in-process scan of
// the native socket source against ss, under a load of listening processes with many open
// files, one round of each after another. Prints medians and the ratios the project aims for.
// With --compare, another build's `tarnwick list` runs in the same rounds, alternately.
//
//   discovery_bench [PATH-TO-tarnwick] [--runs N] [--processes N] [--ports N] [--files N]
//                   [--compare PATH-TO-OTHER-tarnwick]
#include "LoadGenerator.hpp"
#include "Measure.hpp"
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

// Options and load come first, then a loop collects Cost samples for each contender, and the
// medians of those samples feed both the table and the ratios. External programs are timed through
// measureProgram, which can come back empty, while the native source is timed inside this process,
// so its figures contain no program start. An absent result stays an empty optional all the way to
// the printing helpers, which show it as n/a. The load object must report ready before anything is
// measured, and it stays in scope until main returns.
extern char** environ;

namespace {

using tarnwick::bench::Cost;

// The member pointer chooses which part of the Cost is shown, so one helper fills both columns: a
// wallMs of 12.3456 becomes "12.35".
std::string figure(const std::optional<Cost>& cost, double Cost::*field) {
    if (!cost) return "n/a";
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", (*cost).*field);
    return text;
}

// Divides a field of the first cost by a field of the second, so 12 ms against 48 ms prints 0.250.
// A divisor of zero counts as no result, just like a missing median, which keeps inf and nan out
// of the table. The goal is only printed beside the figure; nothing here compares the two.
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
    using namespace tarnwick::bench;
    const LoadOptions options = parseLoadOptions(argc, argv);
    std::string tarnwick;
    std::string other;
    // The shared parser leaves what it did not consume in rest. The extra increment takes the path
    // after --compare, so that path is not mistaken for the program under test; of the plain
    // arguments, the first one wins.
    for (size_t i = 0; i < options.rest.size(); ++i) {
        if (options.rest[i] == "--compare" && i + 1 < options.rest.size())
            other = options.rest[++i];
        else if (tarnwick.empty())
            tarnwick = options.rest[i];
    }
    const int runs = options.runs;
    printLoad(options);
    LoadGenerator load(options.processes, options.ports, options.files);
    if (!load.ready()) {
        std::fprintf(stderr, "the load could not be started (descriptor limit?)\n");
        return 1;
    }

    // Round by round, so that the machine's load, which moves, weighs on every tool alike.
    const std::vector<std::string> ssCommand{"/usr/bin/ss", "-Htlnp"};
    const std::vector<std::string> lsofCommand{tarnwick::lsofPath(), "-nP", "-iTCP",
                                               "-sTCP:LISTEN",       "+c0", "-Fpcn"};
    // Built even when no path was given; the emptiness check in the loop is what keeps a command
    // with an empty program name from being run.
    const std::vector<std::string> listCommand{tarnwick, "list",       "--all",
                                               "--json", "--interval", "0"};
    const std::vector<std::string> otherCommand{other,    "list",       "--all",
                                                "--json", "--interval", "0"};
    std::vector<Cost> ssRuns, lsofRuns, listRuns, otherRuns, cold, repeated;
    bool failed = false;
    size_t found = 0;
    // A failed run adds no sample instead of a zero, which would pull the median down. The flag
    // remembers the failure for one message after the loop.
    auto add = [&](std::vector<Cost>& into, const std::optional<Cost>& cost) {
        if (cost)
            into.push_back(*cost);
        else
            failed = true;
    };
    for (int i = 0; i < runs; ++i) {
        add(ssRuns, measureProgram(ssCommand, 1));
        add(lsofRuns, measureProgram(lsofCommand, 1));
        if (!tarnwick.empty()) add(listRuns, measureProgram(listCommand, 1));
        if (!other.empty()) add(otherRuns, measureProgram(otherCommand, 1));
        // A new source each round makes its first scan the cold one, with nothing kept from the
        // round before. Moving it out of the loop would leave only the first round cold.
        tarnwick::NativeSocketSource source;
        // The count is overwritten each round, so the number printed later is that of the last
        // cold scan.
        cold.push_back(measureInProcess([&] { found = source.scan().size(); }));
        // These scans must follow the cold one on the same source, since they measure what a scan
        // costs once it has already run. Three per round give 30 repeated samples for 10 rounds,
        // against 10 cold ones.
        for (int k = 0; k < 3; ++k)
            repeated.push_back(measureInProcess([&] { source.scan(); }));
    }
    if (failed) std::fprintf(stderr, "a run of ss, lsof or tarnwick failed\n");
    const auto ss = medianCost(ssRuns);
    const auto lsof = medianCost(lsofRuns);
    const auto list = medianCost(listRuns);
    const auto compared = medianCost(otherRuns);
    auto coldCost = medianCost(cold);
    auto repeatedCost = medianCost(repeated);

    std::printf("native scan found %zu records\n\n", found);
    std::printf("  %-46s %10s %10s\n", "", "wall ms", "CPU ms");
    auto row = [](const char* label, const std::optional<Cost>& cost) {
        // The strings from figure are temporaries that live until the end of this printf
        // statement, so their c_str() pointers are valid for the call but could not be stored
        // beforehand.
        std::printf("  %-46s %10s %10s\n", label, figure(cost, &Cost::wallMs).c_str(),
                    figure(cost, &Cost::cpuMs).c_str());
    };
    row("ss -Htlnp", ss);
    row("lsof -nP -iTCP -sTCP:LISTEN +c0 -Fpcn", lsof);
    row("tarnwick list --all --json --interval 0", list);
    if (!other.empty()) row("compared: list --all --json --interval 0", compared);
    row("NativeSocketSource cold scan (in process)", coldCost);
    row("NativeSocketSource repeated scan, no change", repeatedCost);
    // Many descriptors in few processes, or many processes with few: the goals of each.
    const bool manyProcesses = options.files == 0;
    std::printf("\nratios\n");
    ratio("tarnwick list CPU / ss CPU", list, &Cost::cpuMs, ss, &Cost::cpuMs,
          manyProcesses ? "<= 1" : "<= 0.8");
    ratio("tarnwick list wall / ss wall", list, &Cost::wallMs, ss, &Cost::wallMs, "<= 0.5");
    // The slower tool is expected on top here, so a larger figure is better: 90 ms for lsof
    // against 30 ms for the list gives 3.000 and just meets the goal.
    ratio("lsof wall / tarnwick list wall", lsof, &Cost::wallMs, list, &Cost::wallMs, ">= 3");
    ratio("native cold scan CPU / ss CPU", coldCost, &Cost::cpuMs, ss, &Cost::cpuMs, "(<= 1)");
    ratio("native cold scan wall / ss wall", coldCost, &Cost::wallMs, ss, &Cost::wallMs,
          "(<= 0.5)");
    ratio("ss CPU / repeated scan CPU", ss, &Cost::cpuMs, repeatedCost, &Cost::cpuMs,
          manyProcesses ? "(none)" : ">= 100");
    if (!other.empty()) {
        ratio("compared list CPU / ss CPU", compared, &Cost::cpuMs, ss, &Cost::cpuMs, "(none)");
        ratio("compared list wall / ss wall", compared, &Cost::wallMs, ss, &Cost::wallMs, "(none)");
        ratio("tarnwick list CPU / compared list CPU", list, &Cost::cpuMs, compared, &Cost::cpuMs,
              "(none)");
    }
    return 0;
}
