#include "state/TarnwickViewModel.hpp"

#include <QMetaObject>

#include <unistd.h>

namespace tarnwick {

TarnwickViewModel::TarnwickViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)),
      pipeline_(dependencies_.system.discovery), preferences_(dependencies_.preferencesPath) {
    // Construction stores the preferences without their side effects and writes nothing.
    showAll_ = preferences_.showAll();
    metricsInterval_ = preferences_.metricsInterval();
    const auto& loginItem = dependencies_.system.loginItem;
    launchAtLogin_ = loginItem && loginItem->isEnabled();
    closePopoverAfterAction_ = preferences_.closePopoverAfterAction();
    hotKeyEnabled_ = preferences_.hotKeyEnabled();
    stopWatcherOnKill_ = preferences_.stopWatcherOnKill();
    notifyWhenServerStops_ = preferences_.notifyWhenServerStops();
    notifyWhenServerStarts_ = preferences_.notifyWhenServerStarts();
    hotKeyConfig_ = preferences_.hotKeyConfig();
    appPID_ = dependencies_.appPID != 0 ? dependencies_.appPID : static_cast<int32_t>(::getpid());
    slowInterval_ = dependencies_.slowInterval;
    auto& urlOpener = dependencies_.system.urlOpener;
    if (!urlOpener) urlOpener = std::make_shared<NoUrlOpener>();
}

TarnwickViewModel::~TarnwickViewModel() {
    // A probe may wait for its whole time-out; its answer is simply dropped. The lister run
    // that references the sources is drained by its queue's destructor.
    replies_.close();
}

void TarnwickViewModel::setProcesses(std::vector<PortProcess> value) {
    processes_ = std::move(value);
    updateVisibleProcesses();
    emit processesChanged();
}

void TarnwickViewModel::setIsScanning(bool value) {
    isScanning_ = value;
    emit isScanningChanged();
}

void TarnwickViewModel::setShowAll(bool value) {
    showAll_ = value;
    emit showAllChanged();
    preferences_.setShowAll(value);
    setIsConfirmingKillAll(false);
    QMetaObject::invokeMethod(this, &TarnwickViewModel::refresh, Qt::QueuedConnection);
}

void TarnwickViewModel::setMetricsInterval(double value) {
    metricsInterval_ = value;
    emit metricsIntervalChanged();
    preferences_.setMetricsInterval(value);
    if (isMenuOpen_) startFastTimer();
}

void TarnwickViewModel::setLaunchAtLogin(bool value) {
    launchAtLogin_ = value;
    emit launchAtLoginChanged();
    // The toggle keeps the chosen state even when the registration fails (it is logged).
    if (const auto& loginItem = dependencies_.system.loginItem) loginItem->setLaunchAtLogin(value);
}

void TarnwickViewModel::setClosePopoverAfterAction(bool value) {
    closePopoverAfterAction_ = value;
    emit closePopoverAfterActionChanged();
    preferences_.setClosePopoverAfterAction(value);
}

void TarnwickViewModel::setStopWatcherOnKill(bool value) {
    stopWatcherOnKill_ = value;
    emit stopWatcherOnKillChanged();
    preferences_.setStopWatcherOnKill(value);
}

void TarnwickViewModel::setNotifyWhenServerStops(bool value) {
    notifyWhenServerStops_ = value;
    emit notifyWhenServerStopsChanged();
    preferences_.setNotifyWhenServerStops(value);
}

void TarnwickViewModel::setNotifyWhenServerStarts(bool value) {
    notifyWhenServerStarts_ = value;
    emit notifyWhenServerStartsChanged();
    preferences_.setNotifyWhenServerStarts(value);
}

void TarnwickViewModel::setHotKeyEnabled(bool value) {
    hotKeyEnabled_ = value;
    emit hotKeyEnabledChanged();
    preferences_.setHotKeyEnabled(value);
}

void TarnwickViewModel::setHotKeyConfig(HotKeyConfig value) {
    hotKeyConfig_ = value;
    emit hotKeyConfigChanged();
    saveHotKeyConfig();
    // What the desktop said was about the old combination; only a missing service stays.
    const bool wasTaken = hotKeyStatus_.problem == HotKeyStatus::Problem::taken;
    if (hotKeyStatus_ != HotKeyStatus{} &&
        hotKeyStatus_.problem != HotKeyStatus::Problem::unavailable)
        setHotKeyStatus({});
    if (!hotKeyEnabled_ && wasTaken) setHotKeyEnabled(true);
}

void TarnwickViewModel::saveHotKeyConfig() {
    preferences_.setHotKeyConfig(hotKeyConfig_);
}

void TarnwickViewModel::setHotKeyStatus(HotKeyStatus value) {
    hotKeyStatus_ = std::move(value);
    emit hotKeyStatusChanged();
}

void TarnwickViewModel::setIsRecordingHotKey(bool value) {
    isRecordingHotKey_ = value;
    emit isRecordingHotKeyChanged();
}

void TarnwickViewModel::setKeyboardNavigationActive(bool value) {
    keyboardNavigationActive_ = value;
    emit keyboardNavigationActiveChanged();
}

void TarnwickViewModel::setSelectedProcessID(std::optional<std::string> value) {
    selectedProcessID_ = std::move(value);
    emit selectedProcessIDChanged();
}

void TarnwickViewModel::setPendingKillID(std::optional<std::string> value) {
    pendingKillID_ = std::move(value);
    emit pendingKillIDChanged();
}

void TarnwickViewModel::setIsConfirmingKillAll(bool value) {
    isConfirmingKillAll_ = value;
    emit isConfirmingKillAllChanged();
}

void TarnwickViewModel::setSearchText(std::string value) {
    searchText_ = std::move(value);
    updateVisibleProcesses();
    emit searchTextChanged();
    setIsConfirmingKillAll(false);
    syncSelection(false);
}

void TarnwickViewModel::setIsSearchFieldFocused(bool value) {
    isSearchFieldFocused_ = value;
    emit isSearchFieldFocusedChanged();
}

void TarnwickViewModel::setIsMenuOpen(bool value) {
    isMenuOpen_ = value;
    emit isMenuOpenChanged();
}

} // namespace tarnwick
