#pragma once

#include <QColor>
#include <QIcon>

namespace tarnwick::ui {

// The Shortcut tab's keyboard symbol in one colour: the icon theme's, else a drawn one.
QIcon keyboardIcon(const QColor& tint);

} // namespace tarnwick::ui
