#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

// The General tab: start at login, all ports or development servers only, closing the menu
// after an action, and the version.
class GeneralSettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit GeneralSettingsPage(TarnwickViewModel& viewModel, QWidget* parent = nullptr);

    // Shows the view model's values; the controls write theirs back as the user changes them.
    void load();

private:
    TarnwickViewModel& viewModel_;
    QCheckBox* launchAtLogin_;
    QCheckBox* showAll_;
    QCheckBox* closeAfterAction_;
    QLabel* version_;
};

} // namespace tarnwick::ui
