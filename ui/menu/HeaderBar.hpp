#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

class HoverButton;
class ToggleSwitch;

// The title, the rescan and search buttons and the "Show all" switch.
class HeaderBar : public QWidget {
    Q_OBJECT

public:
    explicit HeaderBar(TarnwickViewModel& viewModel, QWidget* parent = nullptr);

    // The search button shows whether the bar is open.
    void setSearchVisible(bool visible);

signals:
    void searchButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    TarnwickViewModel& viewModel_;
    QLabel* title_;
    HoverButton* rescan_;
    HoverButton* search_;
    ToggleSwitch* showAll_;
    bool searchVisible_ = false;
};

} // namespace tarnwick::ui
