#pragma once

#include "ui/settings/SettingsPage.hpp"

#include <string>

class QLabel;
class QSlider;

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

// The live update interval as shown beside its slider: whole seconds, "2s".
std::string intervalLabel(double seconds);

// The Refresh tab: the live update interval, and a note on how energy is estimated.
class RefreshSettingsPage : public SettingsPage {
    Q_OBJECT

public:
    static constexpr int minimumSeconds = 1;
    static constexpr int maximumSeconds = 10;

    explicit RefreshSettingsPage(TarnwickViewModel& viewModel, QWidget* parent = nullptr);

    void load() override;
    void save() override;

private:
    TarnwickViewModel& viewModel_;
    QLabel* value_;
    QSlider* slider_;
};

} // namespace tarnwick::ui
