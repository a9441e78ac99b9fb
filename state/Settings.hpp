#pragma once

#include "state/HotKeyConfig.hpp"
#include "state/HotKeyStatus.hpp"
#include "state/LoginItem.hpp"
#include "state/Preferences.hpp"

#include <QObject>

#include <memory>
#include <string>

namespace tarnwick {

// What the user chose: the preferences, kept in their file, the login item, and the
// shortcut's state in this session. Each assignment emits its signal, also when the value is
// unchanged; what a choice sets going elsewhere is wired by the view model.
class Settings : public QObject {
    Q_OBJECT

public:
    Settings(const std::string& preferencesPath, std::shared_ptr<LoginItem> loginItem,
             QObject* parent = nullptr);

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

    void saveHotKeyConfig();
    // Returns once every preference assigned so far is on disk.
    void flushPreferences() { preferences_.flush(); }

signals:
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

private:
    Preferences preferences_;
    std::shared_ptr<LoginItem> loginItem_;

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
};

} // namespace tarnwick
