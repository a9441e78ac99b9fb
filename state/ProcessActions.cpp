/*
 * Carries out what the user asks of a row, or of the visible development servers together: open,
 * show the terminal, stop. Slow work goes to the detached queue, and its answers return through
 * the reply gate to this object's thread, where signals are emitted and the opener is called.
 * Stopping keeps one order: announce the keys, signal the watchers if the setting asks for it,
 * then stop the servers. After that the rows leave the navigation's list without waiting for
 * proof, and a delayed scan brings back whatever still listens.
 */
#include "state/ProcessActions.hpp"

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

// The app's own pid is excluded, so a kill-all cannot end the app itself. The list and the count
// share this test and therefore agree.
bool isKillAllTarget(const PortProcess& row, int32_t appPID) {
    return row.isDevelopmentProcess && row.pid != appPID;
}

} // namespace

ProcessActions::ProcessActions(SystemParts system, Navigation& navigation, const Settings& settings,
                               ScanCycle& scanCycle, ContainerActions& containers,
                               double rescanDelay, int32_t appPID, QObject* parent)
    : QObject(parent), system_(std::move(system)), navigation_(navigation), settings_(settings),
      scanCycle_(scanCycle), containers_(containers), rescanDelay_(rescanDelay), appPID_(appPID) {
    if (!system_.urlOpener) system_.urlOpener = std::make_shared<NoUrlOpener>();
}

ProcessActions::~ProcessActions() {
    // A probe may wait for its whole time-out; its answer is simply dropped.
    replies_.close();
}

std::vector<PortProcess> ProcessActions::killAllTargets() const {
    std::vector<PortProcess> targets;
    for (const auto& row : navigation_.visibleProcesses())
        if (isKillAllTarget(row, appPID_)) targets.push_back(row);
    return targets;
}

size_t ProcessActions::killAllTargetCount() const {
    const auto& visible = navigation_.visibleProcesses();
    return size_t(std::count_if(visible.begin(), visible.end(), [this](const PortProcess& row) {
        return isKillAllTarget(row, appPID_);
    }));
}

void ProcessActions::openInBrowser(int64_t port) {
    // The panel stays usable while the probe waits for its handshake; the probe holds
    // nothing of this object, so quitting never waits for it.
    auto answer = [this, port](const std::string& scheme) {
        // When no address can be built nothing is opened, yet the panel still closes if the
        // setting asks for it.
        if (const auto url = localServerUrl(scheme, port)) system_.urlOpener->open(*url);
        if (settings_.closePopoverAfterAction()) emit closePopoverRequested();
    };
    // The worker carries `answer`, which captures this object, but must never call it directly:
    // only the gate may run it, since the object may be gone when the probe ends.
    const bool started =
        WorkQueue::detached().post([replies = replies_, answer, port, probe = system_.schemeProbe] {
            std::string scheme = probe ? probe(port, kSchemeProbeTimeout) : "http";
            replies.post([answer, scheme = std::move(scheme)] { answer(scheme); });
        });
    // No worker took the job, so the page opens at once as http, on the caller's thread.
    if (!started) answer("http");
}

void ProcessActions::showTerminal(const PortProcess& row) {
    // Both actions wait for the desktop, so they run off the main thread.
    if (row.container) {
        if (const auto& follow = system_.followContainerLog)
            WorkQueue::detached().post(
                [follow, container = *row.container, cwd = row.cwd] { follow(container, cwd); });
    } else if (const auto& activate = system_.activateTerminal) {
        // Runs on the worker and touches no member there; `this` is used only inside the posted
        // reply. Success posts nothing. A failure on port 3000 without a selected pane reads "Port
        // 3000: cannot show its terminal: ", then the problem and a full stop.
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
    if (settings_.closePopoverAfterAction()) emit closePopoverRequested();
}

void ProcessActions::kill(const PortProcess& row, bool force) {
    navigation_.setIsConfirmingKillAll(false);
    emit stopping({QString::fromStdString(stopKey(row))});
    if (row.container)
        containers_.stopContainer(*row.container, force);
    else if (system_.signaller) {
        const int signal = force ? SIGKILL : SIGTERM;
        // The watcher goes first, or it could start the server again between the two signals.
        if (settings_.stopWatcherOnKill() && row.watcher)
            system_.signaller->signal(row.watcher->pid, row.watcher->startTicks, signal);
        system_.signaller->signal(row.pid, row.startTicks, signal);
    }
    const std::string id = row.id();
    auto rows = navigation_.processes();
    // Matches the row's id, not its pid, so other rows of the same process stay until the rescan.
    std::erase_if(rows, [&](const PortProcess& p) { return p.id() == id; });
    navigation_.setProcesses(std::move(rows));
    navigation_.syncSelection(false);
    rescanAfterKill();
}

void ProcessActions::killAllVisibleDevServers() {
    const auto targets = killAllTargets();
    // With nothing to stop, only the confirmation is withdrawn: no announcement, no rescan.
    if (targets.empty()) {
        navigation_.setIsConfirmingKillAll(false);
        return;
    }
    QStringList keys;
    for (const auto& target : targets)
        keys.push_back(QString::fromStdString(stopKey(target)));
    emit stopping(keys);
    if (settings_.stopWatcherOnKill() && system_.signaller)
        for (const auto& watcher : eachWatcherOnce(targets))
            system_.signaller->signal(watcher.pid, watcher.startTicks, SIGTERM);
    std::unordered_set<std::string> containers;
    for (const auto& container : eachContainerOnce(targets)) {
        containers.insert(container.key());
        containers_.stopContainer(container, false);
    }
    std::unordered_set<int32_t> pids;
    for (const auto& target : eachProcessOnce(processRowsOf(targets))) {
        pids.insert(target.row.pid);
        if (system_.signaller)
            system_.signaller->signal(target.row.pid, target.row.startTicks, SIGTERM);
    }
    navigation_.setIsConfirmingKillAll(false);
    auto rows = navigation_.processes();
    std::erase_if(rows, [&](const PortProcess& p) {
        // Container rows go by container key, the others by pid. A process listening on 3000 and
        // 3001 gets one signal but loses both rows, even if one of them was not visible.
        return p.container ? containers.contains(p.container->key()) : pids.contains(p.pid);
    });
    navigation_.setProcesses(std::move(rows));
    navigation_.syncSelection(false);
    rescanAfterKill();
}

void ProcessActions::rescanAfterKill() {
    // Seconds to whole milliseconds: 0.25 gives 250, and a negative delay gives 0.
    const int ms = static_cast<int>(std::max(0.0, rescanDelay_) * 1000.0);
    // Calls refresh() because periodicRefresh() would return early during a scan, and that scan
    // may have begun before the kill. With the scan cycle as context, the call is dropped if it is
    // destroyed first.
    QTimer::singleShot(ms, &scanCycle_, &ScanCycle::refresh);
}

} // namespace tarnwick
