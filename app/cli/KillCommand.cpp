#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "base/UnicodeText.hpp"
#include "state/ContainerTargets.hpp"
#include "state/ProcessTargets.hpp"
#include "state/StopKey.hpp"

#include <csignal>

namespace tarnwick::cli {

namespace {

constexpr const char* kKillUsage =
    "Usage: tarnwick kill PORT|:PORT|pid:PID [--force] [--with-watcher]\n\n"
    "Sends SIGTERM to every process listening on PORT, or to the listening process PID.\n"
    "A process that has ended, or whose pid now names another process, is left alone.\n"
    "A port that a container publishes stops the container through its engine instead.\n\n"
    "  --force          send SIGKILL instead (a container: kill it)\n"
    "  --with-watcher   first stop the watcher that restarts it, such as nodemon\n"
    "  --help           show this help\n";

struct Target {
    std::optional<int64_t> port;
    std::optional<int32_t> pid;
};

std::optional<Target> parseTarget(std::string_view text) {
    if (text.starts_with("pid:")) {
        const auto pid = parseNumber(text.substr(4), 1, INT32_MAX);
        if (!pid) return std::nullopt;
        return Target{std::nullopt, static_cast<int32_t>(*pid)};
    }
    const auto port = parsePort(text);
    if (!port) return std::nullopt;
    return Target{port, std::nullopt};
}

std::string portList(const std::vector<int64_t>& ports) {
    std::string text = ports.size() == 1 ? "port " : "ports ";
    for (size_t i = 0; i < ports.size(); ++i)
        text += (i ? ", " : "") + std::to_string(ports[i]);
    return text;
}

} // namespace

int runKill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    bool force = false;
    bool withWatcher = false;
    std::vector<std::string> targets;
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << kKillUsage;
            return 0;
        }
        if (arg == "--force" || arg == "-f")
            force = true;
        else if (arg == "--with-watcher")
            withWatcher = true;
        else
            targets.push_back(arg);
    }
    if (targets.size() != 1) {
        err << "tarnwick kill: expected one port or pid:PID\n" << kKillUsage;
        return 2;
    }
    const auto target = parseTarget(targets[0]);
    if (!target) {
        err << "tarnwick kill: '" << text::displaySafe(targets[0])
            << "' is neither a port (1 to 65535) nor pid:PID\n";
        return 2;
    }

    // Every listening process counts, development server or not.
    std::vector<PortProcess> matching;
    for (auto& row : scanRows({.showAll = true, .useLsof = false, .interval = 0}, parts))
        if (target->port ? row.port == *target->port : row.pid == *target->pid)
            matching.push_back(std::move(row));
    const auto containers = eachContainerOnce(matching);
    const auto victims = eachProcessOnce(processRowsOf(matching));
    if (victims.empty() && containers.empty()) {
        if (target->port) return reportNoRow(*target->port, parts, err);
        err << "No listening process has pid " << *target->pid << ".\n";
        return 1;
    }

    if (parts.tellTray) {
        std::vector<std::string> stopKeys;
        for (const auto& row : matching)
            stopKeys.push_back(stopKey(row));
        parts.tellTray(stopKeys);
    }
    const SystemParts system = parts.system({});
    const int signal = force ? SIGKILL : SIGTERM;
    const char* name = force ? "SIGKILL" : "SIGTERM";
    auto cannotSignal = [&](int32_t pid, const std::string& what) {
        err << "Could not signal " << pid << " (" << text::displaySafe(what)
            << "): it has ended, its pid was reused, or it is not yours.\n";
    };
    // The watchers first: one that outlived its server would start it again.
    if (withWatcher)
        for (const auto& watcher : eachWatcherOnce(matching)) {
            if (!system.signaller->signal(watcher.pid, watcher.startTicks, signal)) {
                cannotSignal(watcher.pid, watcher.name);
                continue;
            }
            out << "Sent " << name << " to " << watcher.pid << " ("
                << text::displaySafe(watcher.name) << "), which restarts";
            for (const auto& victim : victims)
                if (victim.row.watcher && victim.row.watcher->pid == watcher.pid)
                    out << " " << victim.row.pid;
            out << "\n";
        }
    int sent = 0;
    // A container's port is held on the host by a forwarder of its engine, which must live on.
    for (const auto& container : containers) {
        const std::string name = text::displaySafe(container.name);
        if (!system.containers || !system.containers->stop(container, force)) {
            err << "Could not stop container " << name << ": its engine did not answer.\n";
            continue;
        }
        std::vector<int64_t> ports;
        for (const auto& row : matching)
            if (row.container == container) ports.push_back(row.port);
        out << (force ? "Killed" : "Stopped") << " container " << name << " ("
            << text::displaySafe(container.image) << ") on " << portList(ports) << "\n";
        ++sent;
    }
    for (const auto& victim : victims) {
        const int32_t pid = victim.row.pid;
        if (system.signaller->signal(pid, victim.row.startTicks, signal)) {
            out << "Sent " << name << " to " << pid << " (" << text::displaySafe(victim.row.command)
                << ") on " << portList(victim.ports) << "\n";
            ++sent;
        } else {
            cannotSignal(pid, victim.row.command);
        }
    }
    return sent > 0 ? 0 : 1;
}

} // namespace tarnwick::cli
