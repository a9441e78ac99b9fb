#pragma once

#include "ui/settings/SettingsPage.hpp"

#include <string>

class QLabel;
class QSlider;

namespace tarnwick {
class Settings;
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

    explicit RefreshSettingsPage(Settings& settings, QWidget* parent = nullptr);

    void load() override;
    void save() override;

private:
    Settings& settings_;
    QLabel* value_;
    QSlider* slider_;
};

} // namespace tarnwick::ui
