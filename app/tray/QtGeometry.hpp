#pragma once

#include "app/tray/PanelPlacement.hpp"

#include <QPoint>
#include <QRect>

#include <cmath>

// Qt's y-down global coordinates to placement coordinates and back, at the edge.
namespace tarnwick::tray {

inline Rect toPlacement(const QRect& rect) {
    return flipped(
        Rect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())});
}

inline Point toPlacement(const QPoint& point) {
    return flipped(Point{double(point.x()), double(point.y())});
}

inline QRect toQRect(const Rect& placement) {
    const Rect r = flipped(placement);
    return {int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)),
            int(std::lround(r.height))};
}

} // namespace tarnwick::tray
