#pragma once

#include "base/WorkQueue.hpp"
#include "discovery/ScanPipeline.hpp"
#include "state/DesktopActions.hpp"
#include "state/HotKeyConfig.hpp"
#include "state/HotKeyStatus.hpp"
#include "state/KeyEvent.hpp"
#include "state/LoginItem.hpp"
#include "state/Preferences.hpp"
#include "state/ProcessSignaller.hpp"
#include "state/ReplyGate.hpp"
#include "state/SystemParts.hpp"
#include "state/UrlOpener.hpp"
#include "terminal/TerminalOutcome.hpp"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnwick {

// The one observable state object: the rows of the latest scan, the preferences, the
// selection and confirmations, and the operations the shell and the views call. Everything
// runs on the thread that owns it (the main thread); only the lister runs and the scheme
// probes go to workers, and their results come back through queued calls.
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
    ~TarnwickViewModel() override;

    // Published fields: each assignment emits its signal, also when the value is unchanged.
    const std::vector<PortProcess>& processes() const { return processes_; }
    void setProcesses(std::vector<PortProcess> value);
    bool isScanning() const { return isScanning_; }
    void setIsScanning(bool value);
    bool showAll() const { return showAll_; }
    void setShowAll(bool value);
    double metricsInterval() const { return metricsInterval_; }
    void setMetricsInterval(double value);
    bool launchAtLogin() const { return launchAtLogin_; }
    void setLaunchAtLogin(bool value);
    bool closePopoverAfterAction() const { return closePopoverAfterAction_; }
    void setClosePopoverAfterAction(bool value);
    bool hotKeyEnabled() const { return hotKeyEnabled_; }
    void setHotKeyEnabled(bool value);
    // Whether the panel's kills stop the row's watcher too, before the server.
    bool stopWatcherOnKill() const { return stopWatcherOnKill_; }
    void setStopWatcherOnKill(bool value);
    // Whether a development server that goes away on its own, or starts, is notified.
    bool notifyWhenServerStops() const { return notifyWhenServerStops_; }
    void setNotifyWhenServerStops(bool value);
    bool notifyWhenServerStarts() const { return notifyWhenServerStarts_; }
    void setNotifyWhenServerStarts(bool value);
    HotKeyConfig hotKeyConfig() const { return hotKeyConfig_; }
    // A new combination after a taken one switches the shortcut back on.
    void setHotKeyConfig(HotKeyConfig value);
    // Not stored: each session finds out again.
    const HotKeyStatus& hotKeyStatus() const { return hotKeyStatus_; }
    void setHotKeyStatus(HotKeyStatus value);
    bool isRecordingHotKey() const { return isRecordingHotKey_; }
    void setIsRecordingHotKey(bool value);
    bool keyboardNavigationActive() const { return keyboardNavigationActive_; }
    void setKeyboardNavigationActive(bool value);
    const std::optional<std::string>& selectedProcessID() const { return selectedProcessID_; }
    void setSelectedProcessID(std::optional<std::string> value);
    const std::optional<std::string>& pendingKillID() const { return pendingKillID_; }
    void setPendingKillID(std::optional<std::string> value);
    bool isConfirmingKillAll() const { return isConfirmingKillAll_; }
    void setIsConfirmingKillAll(bool value);
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string value);
    bool isSearchFieldFocused() const { return isSearchFieldFocused_; }
    void setIsSearchFieldFocused(bool value);
    bool isMenuOpen() const { return isMenuOpen_; }
    void setIsMenuOpen(bool value);

    // Owned state that is not published.
    ProcessMetrics& metrics() { return pipeline_.metrics; }
    int32_t appPID() const { return appPID_; }
    const std::unordered_map<int32_t, ScanPipeline::NameEntry>& nameCache() const {
        return pipeline_.nameCache;
    }
    const std::unordered_map<int32_t, ScanPipeline::TerminalEntry>& terminalCache() const {
        return pipeline_.terminalCache;
    }
    const QTimer* slowTimer() const { return slowTimer_; }
    const QTimer* fastTimer() const { return fastTimer_; }
    bool isPeriodicScanRunning() const { return isPeriodicScanRunning_; }
    double slowInterval() const { return slowInterval_; }

    void saveHotKeyConfig();
    // Returns once every preference assigned so far is on disk.
    void flushPreferences() { preferences_.flush(); }
    // The address opener, for pages the panel opens itself (its help page).
    UrlOpener& urlOpener() { return *dependencies_.system.urlOpener; }

    // Scan cycle.
    void startMonitoring();
    void refresh();
    void periodicRefresh();
    void startFastTimer();
    void menuDidClose();

    // Search, selection and keyboard navigation.
    // The rows the search leaves, computed once per change of the rows or the search text.
    const std::vector<PortProcess>& visibleProcesses() const { return visibleProcesses_; }
    std::optional<PortProcess> selectedProcess() const;
    void beginKeyboardNavigation();
    void resetTransientState();
    void syncSelection(bool resetToFirst);
    void moveSelection(int delta);
    bool handleKeyDown(const KeyEvent& event);
    void openSelection();
    void showTerminalForSelection();
    void killSelection();

    // Process actions.
    std::vector<PortProcess> killAllTargets() const;
    // Their number, without copying them: the footer asks after every scan.
    size_t killAllTargetCount() const;
    void openInBrowser(int64_t port);
    void showTerminal(const PortProcess& row);
    void kill(const PortProcess& row, bool force);
    void killAllVisibleDevServers();

signals:
    void processesChanged();
    void isScanningChanged();
    void showAllChanged();
    void metricsIntervalChanged();
    void launchAtLoginChanged();
    void closePopoverAfterActionChanged();
    void hotKeyEnabledChanged();
    void stopWatcherOnKillChanged();
    void notifyWhenServerStopsChanged();
    void notifyWhenServerStartsChanged();
    void hotKeyConfigChanged();
    void hotKeyStatusChanged();
    void isRecordingHotKeyChanged();
    void keyboardNavigationActiveChanged();
    void selectedProcessIDChanged();
    void pendingKillIDChanged();
    void isConfirmingKillAllChanged();
    void searchTextChanged();
    void isSearchFieldFocusedChanged();
    void isMenuOpenChanged();
    // Asks the shell to close the panel.
    void closePopoverRequested();
    // A row's terminal action could not do what it said, for the shell to tell the user.
    void terminalActionFailed(const QString& message);
    // A scan has published its rows (after the selection followed them).
    void scanFinished();
    // A kill or kill-all is about to stop these (StopKey.hpp), before any signal is sent.
    void stopping(const QStringList& stopKeys);

private:
    void scan(std::function<void()> finished);
    void finishScan(std::vector<PortProcess>* rows, const std::function<void()>& finished);
    QTimer* makeScanTimer(double seconds);
    void updateVisibleProcesses();
    void rescanAfterKill();
    void stopContainer(const ContainerInfo& container, bool force);
    std::vector<PortProcess> withoutStoppingContainers(std::vector<PortProcess> rows) const;

    // The machine's parts outlive the pipeline and the workers that use them.
    Dependencies dependencies_;
    ScanPipeline pipeline_;
    Preferences preferences_;

    std::vector<PortProcess> processes_;
    std::vector<PortProcess> visibleProcesses_;
    bool isScanning_ = false;
    bool showAll_ = false;
    double metricsInterval_ = 2.0;
    bool launchAtLogin_ = false;
    bool closePopoverAfterAction_ = true;
    bool hotKeyEnabled_ = true;
    bool stopWatcherOnKill_ = false;
    bool notifyWhenServerStops_ = true;
    bool notifyWhenServerStarts_ = false;
    HotKeyConfig hotKeyConfig_ = defaultShortcut;
    HotKeyStatus hotKeyStatus_;
    bool isRecordingHotKey_ = false;
    bool keyboardNavigationActive_ = false;
    std::optional<std::string> selectedProcessID_;
    std::optional<std::string> pendingKillID_;
    bool isConfirmingKillAll_ = false;
    std::string searchText_;
    bool isSearchFieldFocused_ = false;
    bool isMenuOpen_ = false;

    int32_t appPID_ = 0;
    QTimer* slowTimer_ = nullptr;
    QTimer* fastTimer_ = nullptr;
    bool isPeriodicScanRunning_ = false;
    std::unordered_set<std::string> stoppingContainers_; // "engine/id" until the stop ends
    double slowInterval_ = 10.0;

    // Probes outlive this object on the detached queue; their answers come back through the
    // gate, which the destructor closes.
    ReplyGate replies_{this};
    // One scan at a time, the only thread that touches the pipeline: the socket sources and
    // the caches keep state between scans. Declared last, so it is drained before anything
    // its work uses goes away.
    WorkQueue scanQueue_{"scan"};
};

} // namespace tarnwick
