/*
 * Builds rounded rectangles from one path helper, for painting and for window shapes.
 */
#include "ui/style/RoundedRect.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarnwick::ui {

namespace {

QPainterPath roundedPath(const QRectF& area, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    return path;
}

} // namespace

void paintRoundedRect(QPainter& painter, const QRectF& area, qreal radius, const QColor& fill,
                      const QColor& border, qreal borderWidth) {
    if (fill.isValid()) painter.fillPath(roundedPath(area, radius), fill);
    if (!border.isValid()) return;
    // The stroke's centre lies half its width in from the edge.
    const qreal inset = borderWidth / 2;
    // With radius 5 and width 1 the stroke's centre runs 0.5 in with radius 4.5, so its outer edge
    // meets the fill's; the clamp keeps a thick border from getting a negative radius.
    painter.strokePath(roundedPath(area.adjusted(inset, inset, -inset, -inset),
                                   std::max<qreal>(radius - inset, 0)),
                       QPen(border, borderWidth));
}

QRegion roundedRegion(const QRectF& area, qreal radius) {
    // toPolygon() rounds the flattened curve's points to whole pixels, so the region's edge is
    // hard.
    return QRegion(roundedPath(area, radius).toFillPolygon().toPolygon());
}

} // namespace tarnwick::ui
