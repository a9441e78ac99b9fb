#pragma once

#include "ui/settings/SettingsPage.hpp"

class QCheckBox;
class QLabel;

namespace tarnwick {
class Settings;
}

namespace tarnwick::ui {

// The General tab: start at login, all ports or development servers only, closing the menu
// after an action, stopping a server's watcher with it, the notifications, and the version.
class GeneralSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    explicit GeneralSettingsPage(Settings& settings, QWidget* parent = nullptr);

    void load() override;
    void save() override;

private:
    Settings& settings_;
    QCheckBox* launchAtLogin_;
    QCheckBox* showAll_;
    QCheckBox* closeAfterAction_;
    QCheckBox* stopWatcher_;
    QCheckBox* notifyStops_;
    QCheckBox* notifyStarts_;
    QLabel* version_;
};

} // namespace tarnwick::ui
