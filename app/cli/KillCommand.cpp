/*
 * Stops what listens on the named ports or pids. All arguments are checked before the scan, so a
 * usage error signals nothing. The rows of one scan are matched to each target, then one pass
 * signals and a later one reports; between them they share `stopped`, by container id, and
 * `outcomes`, by pid. A process that two targets name is thus signalled once and reported under
 * both.
 */
#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/UnicodeText.hpp"
#include "state/ContainerTargets.hpp"
#include "state/ProcessTargets.hpp"
#include "state/StopKey.hpp"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>

namespace tarnwick::cli {

namespace {

// What one argument names: the processes on some ports, or one listening pid.
struct Target {
    // As typed, to head the target's line when there are several.
    std::string text;
    // parseTarget sets exactly one of `ports` and `pid`; matches() relies on it and reads `pid`
    // unchecked when there are no ports.
    std::optional<PortRange> ports;
    std::optional<int32_t> pid;

    bool matches(const PortProcess& row) const {
        return ports ? ports->contains(row.port) : row.pid == *pid;
    }
};

std::optional<Target> parseTarget(std::string_view text) {
    if (text.starts_with("pid:")) {
        // The upper limit keeps the cast to int32_t exact. Text after "pid:" that is no valid pid
        // is refused, not tried as a port.
        const auto pid = parseNumber(text.substr(4), 1, INT32_MAX);
        if (!pid) return std::nullopt;
        return Target{std::string(text), std::nullopt, static_cast<int32_t>(*pid)};
    }
    const auto ports = parsePortRange(text);
    if (!ports) return std::nullopt;
    return Target{std::string(text), ports, std::nullopt};
}

std::string portList(const std::vector<int64_t>& ports) {
    std::string text = ports.size() == 1 ? "port " : "ports ";
    for (size_t i = 0; i < ports.size(); ++i)
        text += (i ? ", " : "") + std::to_string(ports[i]);
    return text;
}

// Whole seconds show no fraction: 5 gives "5 s", 2.5 gives "2.5 s" and 1.26 is rounded to "1.3 s".
// The caller's limit of 3600 keeps the text well within the buffer.
std::string secondsText(double seconds) {
    const double whole = std::round(seconds);
    if (std::abs(seconds - whole) < 1e-9) return std::to_string(static_cast<int64_t>(whole)) + " s";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", seconds);
    return buffer;
}

// How the signal to one process went; a process named by several targets is signalled once.
struct Outcome {
    // When false, the first signal was refused; the process is then not waited for, so the two
    // flags below stay false.
    bool sent = false;
    bool forced = false;     // still running at the time-out, and then sent SIGKILL
    bool stillAlive = false; // still running at the time-out, and SIGKILL was refused
};

// What a target's line says, and whether its kill went through.
struct Report {
    std::vector<std::string> said;   // to standard output
    std::vector<std::string> failed; // to standard error
    // One success is enough: a range where one process was signalled and another refused is done,
    // and still has a line in `failed`.
    bool done = false;
};

} // namespace

int runKill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    const std::string usage = commandUsage("kill");
    bool force = false;
    bool withWatcher = false;
    // Optional, since 0 is a valid time-out: it still asks for the check and the SIGKILL, without
    // a wait before them.
    std::optional<double> timeout;
    std::vector<Target> targets;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        }
        if (arg == "--force" || arg == "-f") {
            force = true;
        } else if (arg == "--with-watcher") {
            withWatcher = true;
        } else if (const auto option = secondsOption(args, i, "kill", "--timeout", 3600, err);
                   option.present) {
            // secondsOption has already written the error.
            if (!option.seconds) return 2;
            timeout = option.seconds;
        } else if (auto target = parseTarget(arg)) {
            targets.push_back(std::move(*target));
        } else {
            err << "tarnwick kill: '" << text::displaySafe(arg)
                << "' is neither a port (1 to 65535), a range such as 8000-8010, nor pid:PID\n";
            return 2;
        }
    }
    if (targets.empty()) {
        err << "tarnwick kill: expected one port or pid:PID at least\n" << usage;
        return 2;
    }
    if (force && timeout) {
        err << "tarnwick kill: --force sends SIGKILL at once; --timeout sends it only after "
               "the wait\n";
        return 2;
    }

    // Every listening process counts, development server or not.
    const auto rows = scanRows({.showAll = true, .useLsof = false, .interval = 0}, parts);
    // matching[t] holds the rows of targets[t]. A row can be in several: `3000 3000-3010` puts
    // port 3000 in both.
    std::vector<std::vector<PortProcess>> matching(targets.size());
    for (size_t t = 0; t < targets.size(); ++t)
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(matching[t]),
                     [&](const PortProcess& row) { return targets[t].matches(row); });
    const bool anything = std::any_of(matching.begin(), matching.end(),
                                      [](const auto& rowsOf) { return !rowsOf.empty(); });
    // The running tray hears of the stops before any signal, so none is news to it.
    if (anything && parts.tellTray) {
        std::vector<std::string> stopKeys;
        for (const auto& rowsOf : matching)
            for (const auto& row : rowsOf)
                stopKeys.push_back(stopKey(row));
        parts.tellTray(stopKeys);
    }
    // Without a match the parts stay empty; the loops below then have no rows to go through, so
    // the signaller is not touched.
    const SystemParts system = anything ? parts.system({}) : SystemParts{};
    const int signal = force ? SIGKILL : SIGTERM;
    const char* name = force ? "SIGKILL" : "SIGTERM";
    auto cannotSignal = [](int32_t pid, const std::string& what) {
        return "Could not signal " + std::to_string(pid) + " (" + text::displaySafe(what) +
               "): it has ended, its pid was reused, or it is not yours.";
    };

    // The watchers first: one that outlived its server would start it again.
    if (withWatcher) {
        // The rows of all targets are pooled, so that a watcher behind several of them is
        // signalled once.
        std::vector<PortProcess> all;
        for (const auto& rowsOf : matching)
            all.insert(all.end(), rowsOf.begin(), rowsOf.end());
        const auto victims = eachProcessOnce(processRowsOf(all));
        for (const auto& watcher : eachWatcherOnce(all)) {
            // The start ticks go with the pid, so that a process which has since taken over the
            // pid is not hit. A refusal is only reported: the servers are still signalled, and the
            // exit status does not change.
            if (!system.signaller->signal(watcher.pid, watcher.startTicks, signal)) {
                err << cannotSignal(watcher.pid, watcher.name) << "\n";
                continue;
            }
            out << "Sent " << name << " to " << watcher.pid << " ("
                << text::displaySafe(watcher.name) << "), which restarts";
            // Lists the matched servers under this watcher, so one line can end in "which restarts
            // 4242 4243".
            for (const auto& victim : victims)
                if (victim.row.watcher && victim.row.watcher->pid == watcher.pid)
                    out << " " << victim.row.pid;
            out << "\n";
        }
    }

    // Each container and process once, in the order of the targets that name them.
    std::map<std::string, bool> stopped; // container id: its engine answered
    std::map<int32_t, Outcome> outcomes;
    std::vector<ProcessStart> signalled;
    for (size_t t = 0; t < targets.size(); ++t) {
        // Containers are stopped through their engine, not by a signal from here. Without
        // container support the result is false, and the report treats it like an engine that did
        // not answer.
        for (const auto& container : eachContainerOnce(matching[t]))
            if (!stopped.contains(container.id))
                stopped[container.id] = system.discovery.containers &&
                                        system.discovery.containers->stop(container, force);
        for (const auto& victim : eachProcessOnce(processRowsOf(matching[t]))) {
            const int32_t pid = victim.row.pid;
            if (outcomes.contains(pid)) continue;
            // This creates the entry, which marks the pid as handled even when the signal is
            // refused, so a later target does not try again.
            Outcome& outcome = outcomes[pid];
            outcome.sent = system.signaller->signal(pid, victim.row.startTicks, signal);
            // Kept with its start ticks, so that the SIGKILL after the wait is aimed at the same
            // process.
            if (outcome.sent) signalled.push_back({pid, victim.row.startTicks});
        }
    }

    // What ignored SIGTERM for the whole time-out gets SIGKILL, if it is still the process
    // that was signalled.
    if (timeout && !signalled.empty()) {
        // running[i] answers for signalled[i], so the order must not change in between. The
        // seconds become whole milliseconds: 2.5 gives 2500.
        const auto running = parts.waitForEnd(
            signalled, std::chrono::milliseconds(static_cast<int64_t>(*timeout * 1000)));
        for (size_t i = 0; i < signalled.size(); ++i) {
            if (!running[i]) continue;
            Outcome& outcome = outcomes[signalled[i].pid];
            if (system.signaller->signal(signalled[i].pid, signalled[i].startTicks, SIGKILL))
                outcome.forced = true;
            else
                outcome.stillAlive = true;
        }
    }

    // The report walks the same groups as the signalling pass, so each id and pid looked up below
    // already has its entry.
    bool allDone = true;
    for (size_t t = 0; t < targets.size(); ++t) {
        const Target& target = targets[t];
        Report report;
        for (const auto& container : eachContainerOnce(matching[t])) {
            const std::string shown = text::displaySafe(container.name);
            if (!stopped[container.id]) {
                report.failed.push_back("Could not stop container " + shown +
                                        ": its engine did not answer.");
                continue;
            }
            std::vector<int64_t> ports;
            // A row without a container compares unequal to any container. Only this target's rows
            // are searched: for a container on 80 and 443, the target 80 reports "port 80".
            for (const auto& row : matching[t])
                if (row.container == container) ports.push_back(row.port);
            report.said.push_back(std::string(force ? "Killed" : "Stopped") + " container " +
                                  shown + " (" + text::displaySafe(container.image) + ") on " +
                                  portList(ports));
            report.done = true;
        }
        for (const auto& victim : eachProcessOnce(processRowsOf(matching[t]))) {
            const int32_t pid = victim.row.pid;
            const Outcome& outcome = outcomes[pid];
            if (!outcome.sent) {
                report.failed.push_back(cannotSignal(pid, victim.row.command));
                continue;
            }
            std::string line = std::string("Sent ") + name + " to " + std::to_string(pid) + " (" +
                               text::displaySafe(victim.row.command) + ") on " +
                               portList(victim.ports);
            if (outcome.forced)
                line += ", and SIGKILL after " + secondsText(*timeout) + " as it still ran";
            // SIGTERM was sent, but the process survived it and SIGKILL was refused, so this is a
            // failure and does not make the target done.
            if (outcome.stillAlive) {
                report.failed.push_back(line + ", but it still runs after " +
                                        secondsText(*timeout) + " and refused SIGKILL.");
                continue;
            }
            report.said.push_back(line);
            report.done = true;
        }
        // Nothing matched, so `done` stays false and the exit status becomes 1. The pid is tested
        // first because a pid target has no ports to read.
        if (matching[t].empty()) {
            if (target.pid)
                report.failed.push_back("No listening process has pid " +
                                        std::to_string(*target.pid) + ".");
            else if (target.ports->low == target.ports->high)
                report.failed.push_back(noRowText(target.ports->low, parts));
            else
                report.failed.push_back(noRowText(*target.ports, parts));
        }
        // Every target must succeed: if 3000 is killed and nothing listens on 4000, the status is
        // 1.
        allDone = allDone && report.done;

        // One target: a line for each thing done, as before. Several: a line for each target.
        if (targets.size() == 1) {
            for (const auto& line : report.said)
                out << line << "\n";
            for (const auto& line : report.failed)
                err << line << "\n";
            continue;
        }
        auto joined = [](const std::vector<std::string>& lines) {
            std::string text;
            for (const auto& line : lines)
                text += (text.empty() ? "" : "; ") + line;
            return text;
        };
        const std::string shown = text::displaySafe(target.text);
        // A target with both results gets a line on each stream, its parts joined by "; ", so
        // standard output holds only what was done.
        if (!report.said.empty()) out << shown << ": " << joined(report.said) << "\n";
        if (!report.failed.empty()) err << shown << ": " << joined(report.failed) << "\n";
    }
    return allDone ? 0 : 1;
}

} // namespace tarnwick::cli
