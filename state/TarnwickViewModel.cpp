/*
 * Builds the parts of the tray's state and connects them, so that they act on each other through
 * signals. Finished rows come from the scan cycle into publish, which filters them and hands them
 * to navigation; requests from navigation go on to the actions. Requests to close the panel from
 * either part leave through this object's one signal.
 */
#include "state/TarnwickViewModel.hpp"

#include <QMetaObject>

#include <unistd.h>

namespace tarnwick {

// Several parts read from `dependencies`, so it is not moved into any of them. An appPID of 0 is
// replaced by this process's own pid.
TarnwickViewModel::TarnwickViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), settings_(dependencies.preferencesPath, dependencies.system.loginItem),
      scanCycle_(dependencies.system.discovery, dependencies.slowInterval, settings_,
                 [this](std::vector<PortProcess> rows) { publish(std::move(rows)); }),
      containers_(dependencies.system.discovery.containers, scanCycle_),
      actions_(dependencies.system, navigation_, settings_, scanCycle_, containers_,
               dependencies.rescanDelay,
               dependencies.appPID != 0 ? dependencies.appPID : static_cast<int32_t>(::getpid())) {
    // Showing all processes or only development servers: a kill-all under confirmation
    // meant other rows, and the rows must be scanned again.
    connect(&settings_, &Settings::showAllChanged, this, [this] {
        navigation_.setIsConfirmingKillAll(false);
        // Queued, so the scan begins from the event loop after setShowAll has returned and stored
        // the preference, not in the middle of its signal.
        QMetaObject::invokeMethod(&scanCycle_, &ScanCycle::refresh, Qt::QueuedConnection);
    });
    connect(&settings_, &Settings::metricsIntervalChanged, this, [this] {
        // With the panel closed the fast timer must stay stopped, as menuDidClose left it.
        if (navigation_.isMenuOpen()) scanCycle_.startFastTimer();
    });
    connect(&navigation_, &Navigation::openInBrowserRequested, &actions_,
            &ProcessActions::openInBrowser);
    connect(&navigation_, &Navigation::showTerminalRequested, &actions_,
            &ProcessActions::showTerminal);
    connect(&navigation_, &Navigation::killRequested, &actions_,
            [this](const PortProcess& row) { actions_.kill(row, false); });
    connect(&navigation_, &Navigation::closePopoverRequested, this,
            &TarnwickViewModel::closePopoverRequested);
    connect(&actions_, &ProcessActions::closePopoverRequested, this,
            &TarnwickViewModel::closePopoverRequested);
}

void TarnwickViewModel::menuDidClose() {
    navigation_.setIsMenuOpen(false);
    scanCycle_.stopFastTimer();
    navigation_.resetTransientState();
}

void TarnwickViewModel::publish(std::vector<PortProcess> rows) {
    // Containers being stopped are taken out before navigation gets the rows, so readers of its
    // processes, the server notices among them, don't see those either. The selection is synced
    // afterwards, against the new rows.
    navigation_.setProcesses(containers_.withoutStoppingContainers(std::move(rows)));
    navigation_.syncSelection(false);
}

} // namespace tarnwick
