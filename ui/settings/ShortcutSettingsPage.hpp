#pragma once

#include "ui/settings/SettingsPage.hpp"

class QCheckBox;
class QPushButton;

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

private:
    TarnwickViewModel& viewModel_;
    QCheckBox* enabled_;
    QWidget* shortcutRow_;
};

} // namespace tarnwick::ui
