#pragma once

#include "ui/settings/SettingsPage.hpp"

class QCheckBox;
class QPushButton;

class QLabel;

namespace tarnwick {
class TarnwickViewModel;
class KeyLayout;
} // namespace tarnwick

namespace tarnwick::ui {

class HotKeyRecorder;

// The Shortcut tab: the global shortcut on or off, its recorder and reset, and how to use it.
class ShortcutSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    ShortcutSettingsPage(TarnwickViewModel& viewModel, const KeyLayout* layout,
                         QWidget* parent = nullptr);

    void load() override;
    void save() override;

    // A line under the shortcut's caption, for a desktop that gives programs no global
    // shortcuts; none when empty.
    void setNote(const QString& note);

private:
    TarnwickViewModel& viewModel_;
    QCheckBox* enabled_;
    QWidget* shortcutRow_;
    QLabel* note_;
};

} // namespace tarnwick::ui
