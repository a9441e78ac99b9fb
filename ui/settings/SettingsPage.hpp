#pragma once

#include <QWidget>

namespace tarnwick::ui {

// One tab of the Settings window over the settings: `load` shows its values, `save` writes
// back those the user changed. Pages save as each control changes; there is no OK or Cancel.
class SettingsPage : public QWidget {
public:
    using QWidget::QWidget;

    virtual void load() = 0;
    virtual void save() = 0;
};

} // namespace tarnwick::ui
