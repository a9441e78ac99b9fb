#include "state/TarnwickViewModel.hpp"

#include "state/ContainerTargets.hpp"
#include "state/LocalServerUrl.hpp"
#include "state/ProcessTargets.hpp"

#include "base/Environment.hpp"
#include "base/SystemLog.hpp"

#include <QMetaObject>

#include <algorithm>
#include <csignal>
#include <unordered_set>

namespace tarnwick {

namespace {

bool isKillAllTarget(const PortProcess& row, int32_t appPID) {
    return row.isDevelopmentProcess && row.pid != appPID;
}

} // namespace

std::vector<PortProcess> TarnwickViewModel::killAllTargets() const {
    std::vector<PortProcess> targets;
    for (const auto& row : visibleProcesses_)
        if (isKillAllTarget(row, appPID_)) targets.push_back(row);
    return targets;
}

size_t TarnwickViewModel::killAllTargetCount() const {
    return size_t(
        std::count_if(visibleProcesses_.begin(), visibleProcesses_.end(),
                      [this](const PortProcess& row) { return isKillAllTarget(row, appPID_); }));
}

void TarnwickViewModel::openInBrowser(int64_t port) {
    // The panel stays usable while the probe waits for its handshake; the probe holds
    // nothing of this object, so quitting never waits for it.
    auto answer = [this, port](const std::string& scheme) {
        if (const auto url = localServerUrl(scheme, port)) dependencies_.urlOpener->open(*url);
        if (closePopoverAfterAction_) emit closePopoverRequested();
    };
    const bool started = WorkQueue::detached().post(
        [replies = replies_, answer, port, probe = dependencies_.schemeProbe] {
            std::string scheme = probe ? probe(port, kSchemeProbeTimeout) : "http";
            replies.post([answer, scheme = std::move(scheme)] { answer(scheme); });
        });
    if (!started) answer("http");
}

void TarnwickViewModel::showTerminal(const PortProcess& row) {
    if (row.container) {
        if (dependencies_.followContainerLog)
            dependencies_.followContainerLog(*row.container, row.cwd);
    } else if (dependencies_.focusTerminal) {
        auto done = [replies = replies_, this, port = row.port](const TerminalOutcome& outcome) {
            const auto problem = terminalProblem(outcome, environmentHas("WAYLAND_DISPLAY"));
            if (!problem) return;
            const std::string message =
                "Port " + std::to_string(port) +
                (outcome.selectedTmuxPane ? ": selected its tmux pane, but "
                                          : ": cannot show its terminal: ") +
                *problem + ".";
            replies.post([this, message] {
                systemLog(message);
                emit terminalActionFailed(QString::fromStdString(message));
            });
        };
        dependencies_.focusTerminal(row.terminal.kind, row.terminal.tty, row.cwd, row.pid,
                                    std::move(done));
    }
    if (closePopoverAfterAction_) emit closePopoverRequested();
}

void TarnwickViewModel::kill(const PortProcess& row, bool force) {
    setIsConfirmingKillAll(false);
    if (row.container)
        stopContainer(*row.container, force);
    else if (dependencies_.signaller) {
        const int signal = force ? SIGKILL : SIGTERM;
        if (stopWatcherOnKill_ && row.watcher)
            dependencies_.signaller->signal(row.watcher->pid, row.watcher->startTicks, signal);
        dependencies_.signaller->signal(row.pid, row.startTicks, signal);
    }
    const std::string id = row.id();
    auto rows = processes_;
    std::erase_if(rows, [&](const PortProcess& p) { return p.id() == id; });
    setProcesses(std::move(rows));
    syncSelection(false);
    rescanAfterKill();
}

void TarnwickViewModel::killAllVisibleDevServers() {
    const auto targets = killAllTargets();
    if (targets.empty()) {
        setIsConfirmingKillAll(false);
        return;
    }
    if (stopWatcherOnKill_ && dependencies_.signaller)
        for (const auto& watcher : eachWatcherOnce(targets))
            dependencies_.signaller->signal(watcher.pid, watcher.startTicks, SIGTERM);
    std::unordered_set<std::string> containers;
    for (const auto& container : eachContainerOnce(targets)) {
        containers.insert(container.key());
        stopContainer(container, false);
    }
    std::unordered_set<int32_t> pids;
    for (const auto& target : eachProcessOnce(processRowsOf(targets))) {
        pids.insert(target.row.pid);
        if (dependencies_.signaller)
            dependencies_.signaller->signal(target.row.pid, target.row.startTicks, SIGTERM);
    }
    setIsConfirmingKillAll(false);
    auto rows = processes_;
    std::erase_if(rows, [&](const PortProcess& p) {
        return p.container ? containers.contains(p.container->key()) : pids.contains(p.pid);
    });
    setProcesses(std::move(rows));
    syncSelection(false);
    rescanAfterKill();
}

void TarnwickViewModel::rescanAfterKill() {
    const int ms = static_cast<int>(std::max(0.0, dependencies_.rescanDelay) * 1000.0);
    QTimer::singleShot(ms, this, &TarnwickViewModel::refresh);
}

} // namespace tarnwick
