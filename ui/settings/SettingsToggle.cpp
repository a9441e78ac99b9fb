#include "ui/settings/SettingsToggle.hpp"

#include <QSignalBlocker>

namespace tarnwick::ui {

QCheckBox* settingsToggle(const QString& objectName, const QString& text, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(text);
    // As wide as its box and text, so a click beside the text does not miss it unseen.
    toggle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return toggle;
}

void showValue(QCheckBox& toggle, bool value) {
    const QSignalBlocker blocker(toggle);
    toggle.setChecked(value);
}

} // namespace tarnwick::ui
