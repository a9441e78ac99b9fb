#include "ui/style/SymbolIcon.hpp"

namespace tarnwick::ui {

QIcon symbolIcon(const QString& systemName, const QColor& tint) {
    return QIcon(symbolPixmap(systemName, tint, 16, 1.0));
}

QPixmap symbolPixmap(const QString&, const QColor& tint, int logicalSize, qreal devicePixelRatio) {
    QPixmap pixmap(qRound(logicalSize * devicePixelRatio), qRound(logicalSize * devicePixelRatio));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(tint);
    return pixmap;
}

} // namespace tarnwick::ui
