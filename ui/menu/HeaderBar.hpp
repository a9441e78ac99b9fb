#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {
class Navigation;
class ScanCycle;
class Settings;
} // namespace tarnwick

namespace tarnwick::ui {

class HoverButton;
class ToggleSwitch;

// The title, the rescan and search buttons and the "Show all" switch.
class HeaderBar : public QWidget {
    Q_OBJECT

public:
    HeaderBar(Settings& settings, Navigation& navigation, ScanCycle& scanCycle,
              QWidget* parent = nullptr);

    // The search button shows whether the bar is open.
    void setSearchVisible(bool visible);

signals:
    void searchButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    Settings& settings_;
    Navigation& navigation_;
    ScanCycle& scanCycle_;
    QLabel* title_;
    HoverButton* rescan_;
    HoverButton* search_;
    ToggleSwitch* showAll_;
    bool searchVisible_ = false;
};

} // namespace tarnwick::ui
