#pragma once

#include "state/HotKeyStatus.hpp"
#include "ui/settings/SettingsPage.hpp"

#include <QString>

class QCheckBox;
class QPushButton;

class QLabel;

namespace tarnwick {
class Settings;
class KeyLayout;
} // namespace tarnwick

namespace tarnwick::ui {

class HotKeyRecorder;

// The line that says why the shortcut (shown as `shortcut`) does not work; empty when it does.
QString shortcutNote(HotKeyStatus::Problem problem, const QString& shortcut);

// The Shortcut tab: the global shortcut on or off, its recorder and reset, how to use it, and
// why it does not work where the desktop says so.
class ShortcutSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    ShortcutSettingsPage(Settings& settings, const KeyLayout* layout, QWidget* parent = nullptr);

    void load() override;
    void save() override;

private:
    Settings& settings_;
    const KeyLayout* layout_;
    QCheckBox* enabled_;
    QWidget* shortcutRow_;
    QLabel* note_;
};

} // namespace tarnwick::ui
