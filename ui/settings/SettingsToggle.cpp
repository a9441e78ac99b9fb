#include "ui/settings/SettingsToggle.hpp"

#include <QSignalBlocker>

namespace tarnwick::ui {

QCheckBox* settingsToggle(const QString& objectName, const QString& text, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(text);
    return toggle;
}

void showValue(QCheckBox& toggle, bool value) {
    const QSignalBlocker blocker(toggle);
    toggle.setChecked(value);
}

} // namespace tarnwick::ui
