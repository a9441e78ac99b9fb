/*
 * Connects the view model's scans to the notice logic and passes the results to the desktop
 * notifier. Each finished scan feeds the current rows to notices_; a notice is shown at once, or
 * for a stopped server with a terminal, after a worker has read its pane and replied through
 * replies_. The row behind each notification is kept in shown_, keyed by server, so that a later
 * action can find it. Stop keys arrive from this program's own actions and from outside by the
 * same slot.
 */
#include "state/ServerNotifications.hpp"

#include "base/WorkQueue.hpp"
#include "state/PaneText.hpp"
#include "state/StopKey.hpp"

namespace tarnwick {

namespace {

constexpr const char* kShowTerminal = "terminal";
constexpr const char* kOpen = "open";

} // namespace

ServerNotifications::ServerNotifications(TarnwickViewModel& viewModel, Dependencies dependencies,
                                         QObject* parent)
    : QObject(parent), viewModel_(viewModel), dependencies_(std::move(dependencies)),
      notices_([this] {
          // Reads the member, not the constructor's parameter, which has been moved from by now;
          // dependencies_ must therefore stay declared before notices_.
          auto options = dependencies_.options;
          options.uptimeWords = dependencies_.uptimeWords;
          return options;
      }()) {
    clock_.start();
    connect(&viewModel_.scanCycle(), &ScanCycle::scanFinished, this, &ServerNotifications::scanned);
    connect(&viewModel_.actions(), &ProcessActions::stopping, this,
            &ServerNotifications::stoppedElsewhere);
    if (dependencies_.notifier)
        dependencies_.notifier->setActionHandler(
            [this](const std::string& server, const std::string& action) { act(server, action); });
}

ServerNotifications::~ServerNotifications() {
    // The gate closes first, so that replies from workers still running are cut off. The notifier
    // is shared and may outlive this object, so its handler, which holds `this`, is taken away
    // too.
    replies_.close();
    if (dependencies_.notifier) dependencies_.notifier->setActionHandler({});
}

double ServerNotifications::now() const {
    // The elapsed timer counts milliseconds, the notice logic seconds: 1500 becomes 1.5.
    return double(clock_.elapsed()) / 1000.0;
}

void ServerNotifications::stoppedElsewhere(const QStringList& stopKeys) {
    // They may come from another program: only well-formed keys count.
    for (const auto& key : stopKeys)
        if (const auto parsed = parseStopKey(key.toStdString()))
            notices_.stoppedByTarnwick(*parsed, now());
}

void ServerNotifications::scanned() {
    // Copied before every scan is judged, so a changed setting takes effect with the next one.
    notices_.notifyWhenStopped = viewModel_.settings().notifyWhenServerStops();
    notices_.notifyWhenStarted = viewModel_.settings().notifyWhenServerStarts();
    const auto notices = notices_.scanned(viewModel_.navigation().processes(), now(),
                                          std::chrono::system_clock::now());
    for (const auto& notice : notices) {
        const auto& tty = notice.row.terminal.tty;
        if (notice.kind != ServerNotice::Kind::stopped || !tty || !dependencies_.panes) {
            show(notice, {});
            continue;
        }
        // The pane's text is read by running tmux, off the main thread.
        const bool started =
            WorkQueue::detached().post([replies = replies_, panes = dependencies_.panes, notice,
                                        tty = *tty, lines = dependencies_.paneLines, this] {
                // Runs on the worker and uses only the captured copies; `this` is merely handed on
                // to the reply. A failed capture leaves the body empty, and the notice still
                // appears.
                const auto captured = panes->capture(tty);
                std::string body = captured ? paneTail(*captured, lines) : std::string();
                replies.post([this, notice, body = std::move(body)] { show(notice, body); });
            });
        // When the work could not be queued no reply will come, so the notice is shown here
        // without the pane's text.
        if (!started) show(notice, {});
    }
}

void ServerNotifications::show(const ServerNotice& notice, std::string body) {
    if (!dependencies_.notifier) return;
    Notification notification{notice.server, notice.summary, std::move(body), {}};
    // A started server can be opened. A stopped one offers its terminal only when it was no
    // container and either a tty or the kind of terminal is known.
    if (notice.kind == ServerNotice::Kind::started)
        notification.actions.push_back({kOpen, "Open"});
    else if (!notice.row.container &&
             (notice.row.terminal.tty || notice.row.terminal.kind != TerminalKind::unknown))
        notification.actions.push_back({kShowTerminal, "Show terminal"});
    // Stored before the notifier is called, so an action finds its row. A newer notice for the
    // same server replaces the row, as it replaces the notification.
    shown_[notice.server] = notice.row;
    dependencies_.notifier->show(notification);
}

void ServerNotifications::act(const std::string& server, const std::string& action) {
    const auto it = shown_.find(server);
    if (it == shown_.end()) return;
    // A copy, so the action keeps its row even if shown_ is changed while it runs.
    const PortProcess row = it->second;
    if (action == kOpen)
        viewModel_.actions().openInBrowser(row.port);
    else if (action == kShowTerminal)
        viewModel_.actions().showTerminal(row);
}

} // namespace tarnwick
