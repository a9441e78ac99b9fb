#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace tarnwick {
class TarnwickViewModel;
class KeyLayout;
} // namespace tarnwick

namespace tarnwick::ui {

class HotKeyRecorder;

// The Shortcut tab: the global shortcut on or off, its recorder and reset, and how to use it.
class ShortcutSettingsPage : public QWidget {
    Q_OBJECT

public:
    ShortcutSettingsPage(TarnwickViewModel& viewModel, const KeyLayout* layout,
                         QWidget* parent = nullptr);

    // Shows the view model's values; the controls write theirs back as the user changes them.
    void load();

private:
    TarnwickViewModel& viewModel_;
    QCheckBox* enabled_;
    QWidget* shortcutRow_;
};

} // namespace tarnwick::ui
