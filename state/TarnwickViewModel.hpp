#pragma once

#include "state/ContainerActions.hpp"
#include "state/Navigation.hpp"
#include "state/ProcessActions.hpp"
#include "state/ScanCycle.hpp"
#include "state/Settings.hpp"
#include "state/SystemParts.hpp"

#include <QObject>

#include <cstdint>
#include <string>

namespace tarnwick {

// The state the tray shows and the operations on it, in parts that each widget takes on its
// own: the user's settings, the scan cycle, the rows with their search and selection
// (navigation), and the actions. This object owns the parts, wires what one sets going in
// another, and runs on the main thread; scans and blocking actions go to workers, and their
// results come back through queued calls.
class TarnwickViewModel : public QObject {
    Q_OBJECT

public:
    // What the object asks of the machine: its parts, whose blocking calls it makes on
    // workers, and where it keeps the preferences. The system's own come from
    // systemDependencies(), tests pass fakes.
    struct Dependencies {
        SystemParts system;
        std::string preferencesPath;
        double slowInterval = 10.0;
        double rescanDelay = 0.4;
        int32_t appPID = 0; // 0: this process
    };

    explicit TarnwickViewModel(Dependencies dependencies, QObject* parent = nullptr);

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    ScanCycle& scanCycle() { return scanCycle_; }
    const ScanCycle& scanCycle() const { return scanCycle_; }
    Navigation& navigation() { return navigation_; }
    const Navigation& navigation() const { return navigation_; }
    ProcessActions& actions() { return actions_; }
    const ProcessActions& actions() const { return actions_; }

    // The panel has closed: the fast scans stop and what it was in the middle of is dropped.
    void menuDidClose();

signals:
    // Asks the shell to close the panel: after an action, or on Escape.
    void closePopoverRequested();

private:
    void publish(std::vector<PortProcess> rows);

    // Declared in the order they are made: each takes those above it.
    Settings settings_;
    Navigation navigation_;
    ScanCycle scanCycle_;
    ContainerActions containers_;
    ProcessActions actions_;
};

} // namespace tarnwick
