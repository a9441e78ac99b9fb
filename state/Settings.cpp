/*
 * Holds the user's choices in memory, loaded once from the preferences and the login item. The
 * setters assign the field first and then emit, so a directly connected listener already reads the
 * new value. Stored preferences are written after the signal, the login choice goes to the login
 * item instead, and the shortcut's status and recording flag stay in memory.
 */
#include "state/Settings.hpp"

namespace tarnwick {

Settings::Settings(const std::string& preferencesPath, std::shared_ptr<LoginItem> loginItem,
                   QObject* parent)
    : QObject(parent), preferences_(preferencesPath), loginItem_(std::move(loginItem)) {
    // Construction stores the preferences without their side effects and writes nothing.
    showAll_ = preferences_.showAll();
    metricsInterval_ = preferences_.metricsInterval();
    // Read from the login item itself, not from the preferences; without a login item the choice
    // starts as off.
    launchAtLogin_ = loginItem_ && loginItem_->isEnabled();
    closePopoverAfterAction_ = preferences_.closePopoverAfterAction();
    hotKeyEnabled_ = preferences_.hotKeyEnabled();
    stopWatcherOnKill_ = preferences_.stopWatcherOnKill();
    notifyWhenServerStops_ = preferences_.notifyWhenServerStops();
    notifyWhenServerStarts_ = preferences_.notifyWhenServerStarts();
    hotKeyConfig_ = preferences_.hotKeyConfig();
}

void Settings::setShowAll(bool value) {
    showAll_ = value;
    emit showAllChanged();
    preferences_.setShowAll(value);
}

void Settings::setMetricsInterval(double value) {
    metricsInterval_ = value;
    emit metricsIntervalChanged();
    preferences_.setMetricsInterval(value);
}

void Settings::setLaunchAtLogin(bool value) {
    launchAtLogin_ = value;
    emit launchAtLoginChanged();
    // The toggle keeps the chosen state even when the registration fails (it is logged).
    if (loginItem_) loginItem_->setLaunchAtLogin(value);
}

void Settings::setClosePopoverAfterAction(bool value) {
    closePopoverAfterAction_ = value;
    emit closePopoverAfterActionChanged();
    preferences_.setClosePopoverAfterAction(value);
}

void Settings::setStopWatcherOnKill(bool value) {
    stopWatcherOnKill_ = value;
    emit stopWatcherOnKillChanged();
    preferences_.setStopWatcherOnKill(value);
}

void Settings::setNotifyWhenServerStops(bool value) {
    notifyWhenServerStops_ = value;
    emit notifyWhenServerStopsChanged();
    preferences_.setNotifyWhenServerStops(value);
}

void Settings::setNotifyWhenServerStarts(bool value) {
    notifyWhenServerStarts_ = value;
    emit notifyWhenServerStartsChanged();
    preferences_.setNotifyWhenServerStarts(value);
}

void Settings::setHotKeyEnabled(bool value) {
    hotKeyEnabled_ = value;
    emit hotKeyEnabledChanged();
    preferences_.setHotKeyEnabled(value);
}

// Emits hotKeyConfigChanged, then possibly hotKeyStatusChanged and hotKeyEnabledChanged, in that
// order. For example, with the shortcut off and its status taken, a new combination is saved, the
// status is cleared and the shortcut goes on. With the status unavailable, both status and switch
// stay as they are.
void Settings::setHotKeyConfig(HotKeyConfig value) {
    hotKeyConfig_ = value;
    emit hotKeyConfigChanged();
    // Read before the status is reset below, which would erase the answer.
    saveHotKeyConfig();
    // What the desktop said was about the old combination; only a missing service stays.
    const bool wasTaken = hotKeyStatus_.problem == HotKeyStatus::Problem::taken;
    // A status that is already the default is left alone, which spares listeners a signal without
    // news.
    if (hotKeyStatus_ != HotKeyStatus{} &&
        hotKeyStatus_.problem != HotKeyStatus::Problem::unavailable)
        setHotKeyStatus({});
    // Only a taken combination brings the shortcut back; one that was off for another reason stays
    // off.
    if (!hotKeyEnabled_ && wasTaken) setHotKeyEnabled(true);
}

// Writes the current combination without emitting, so it can be called again without setting
// listeners going.
void Settings::saveHotKeyConfig() {
    preferences_.setHotKeyConfig(hotKeyConfig_);
}

void Settings::setHotKeyStatus(HotKeyStatus value) {
    hotKeyStatus_ = std::move(value);
    emit hotKeyStatusChanged();
}

void Settings::setIsRecordingHotKey(bool value) {
    isRecordingHotKey_ = value;
    emit isRecordingHotKeyChanged();
}

} // namespace tarnwick
