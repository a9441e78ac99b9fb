#include "state/TarnwickViewModel.hpp"

#include "state/ContainerTargets.hpp"
#include "state/LocalServerUrl.hpp"
#include "state/ProcessTargets.hpp"
#include "state/StopKey.hpp"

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
        if (const auto url = localServerUrl(scheme, port))
            dependencies_.system.urlOpener->open(*url);
        if (closePopoverAfterAction_) emit closePopoverRequested();
    };
    const bool started = WorkQueue::detached().post(
        [replies = replies_, answer, port, probe = dependencies_.system.schemeProbe] {
            std::string scheme = probe ? probe(port, kSchemeProbeTimeout) : "http";
            replies.post([answer, scheme = std::move(scheme)] { answer(scheme); });
        });
    if (!started) answer("http");
}

void TarnwickViewModel::showTerminal(const PortProcess& row) {
    // Both actions wait for the desktop, so they run off the main thread.
    if (row.container) {
        if (const auto& follow = dependencies_.system.followContainerLog)
            WorkQueue::detached().post(
                [follow, container = *row.container, cwd = row.cwd] { follow(container, cwd); });
    } else if (const auto& activate = dependencies_.system.activateTerminal) {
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
        WorkQueue::detached().post(
            [activate, done, terminal = row.terminal, cwd = row.cwd, pid = row.pid] {
                done(activate(terminal.kind, terminal.tty, cwd, pid));
            });
    }
    if (closePopoverAfterAction_) emit closePopoverRequested();
}

void TarnwickViewModel::kill(const PortProcess& row, bool force) {
    setIsConfirmingKillAll(false);
    emit stopping({QString::fromStdString(stopKey(row))});
    if (row.container)
        stopContainer(*row.container, force);
    else if (dependencies_.system.signaller) {
        const int signal = force ? SIGKILL : SIGTERM;
        if (stopWatcherOnKill_ && row.watcher)
            dependencies_.system.signaller->signal(row.watcher->pid, row.watcher->startTicks,
                                                   signal);
        dependencies_.system.signaller->signal(row.pid, row.startTicks, signal);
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
    QStringList keys;
    for (const auto& target : targets)
        keys.push_back(QString::fromStdString(stopKey(target)));
    emit stopping(keys);
    if (stopWatcherOnKill_ && dependencies_.system.signaller)
        for (const auto& watcher : eachWatcherOnce(targets))
            dependencies_.system.signaller->signal(watcher.pid, watcher.startTicks, SIGTERM);
    std::unordered_set<std::string> containers;
    for (const auto& container : eachContainerOnce(targets)) {
        containers.insert(container.key());
        stopContainer(container, false);
    }
    std::unordered_set<int32_t> pids;
    for (const auto& target : eachProcessOnce(processRowsOf(targets))) {
        pids.insert(target.row.pid);
        if (dependencies_.system.signaller)
            dependencies_.system.signaller->signal(target.row.pid, target.row.startTicks, SIGTERM);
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
