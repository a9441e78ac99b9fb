#pragma once

#include "discovery/PortProcess.hpp"
#include "state/ContainerActions.hpp"
#include "state/Navigation.hpp"
#include "state/ReplyGate.hpp"
#include "state/ScanCycle.hpp"
#include "state/Settings.hpp"
#include "state/SystemParts.hpp"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tarnwick {

// What the panel does to its rows: open a server in the browser, show its terminal, stop it
// or all the visible development servers. What blocks (the scheme probe, the desktop's
// terminal actions, kills of containers) runs on workers; a kill takes the rows off the
// panel at once and rescans shortly after.
class ProcessActions : public QObject {
    Q_OBJECT

public:
    ProcessActions(SystemParts system, Navigation& navigation, const Settings& settings,
                   ScanCycle& scanCycle, ContainerActions& containers, double rescanDelay,
                   int32_t appPID, QObject* parent = nullptr);
    ~ProcessActions() override;

    std::vector<PortProcess> killAllTargets() const;
    // Their number, without copying them: the footer asks after every scan.
    size_t killAllTargetCount() const;
    void openInBrowser(int64_t port);
    void showTerminal(const PortProcess& row);
    void kill(const PortProcess& row, bool force);
    void killAllVisibleDevServers();

    // The address opener, for pages the panel opens itself (its help page).
    UrlOpener& urlOpener() { return *system_.urlOpener; }

signals:
    // Asks the shell to close the panel.
    void closePopoverRequested();
    // A row's terminal action could not do what it said, for the shell to tell the user.
    void terminalActionFailed(const QString& message);
    // A kill or kill-all is about to stop these (StopKey.hpp), before any signal is sent.
    void stopping(const QStringList& stopKeys);

private:
    void rescanAfterKill();

    SystemParts system_;
    Navigation& navigation_;
    const Settings& settings_;
    ScanCycle& scanCycle_;
    ContainerActions& containers_;
    double rescanDelay_;
    int32_t appPID_;
    // Probes outlive this object on the detached queue; their answers come back through the
    // gate, which the destructor closes.
    ReplyGate replies_{this};
};

} // namespace tarnwick
