#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tarnwick::ui {

// A monochrome symbol by its system name, tinted with one colour. The glyph comes from the
// icon theme's *-symbolic icon when it has one, else from the project's own SVG.
QIcon symbolIcon(const QString& systemName, const QColor& tint);
QPixmap symbolPixmap(const QString& systemName, const QColor& tint, int logicalSize,
                     qreal devicePixelRatio);

} // namespace tarnwick::ui
