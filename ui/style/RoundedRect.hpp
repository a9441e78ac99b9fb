#pragma once

#include <QColor>
#include <QRectF>
#include <QRegion>

class QPainter;

namespace tarnwick::ui {

// Fills a rounded rectangle with `fill` and draws `border` of `borderWidth` just inside its
// edge, so the outline keeps to the shape; an invalid colour draws no fill or no border.
void paintRoundedRect(QPainter& painter, const QRectF& area, qreal radius, const QColor& fill,
                      const QColor& border = QColor(), qreal borderWidth = 1);

// The rounded rectangle as a region, for a window cut to that shape.
QRegion roundedRegion(const QRectF& area, qreal radius);

} // namespace tarnwick::ui
