#pragma once

#include <QCheckBox>

namespace tarnwick::ui {

// A settings toggle named for tests and screen readers by its visible text.
QCheckBox* settingsToggle(const QString& objectName, const QString& text,
                          QWidget* parent = nullptr);

// Puts `value` on `toggle` without reporting it as the user's change.
void showValue(QCheckBox& toggle, bool value);

} // namespace tarnwick::ui
