#include "ui/settings/KeyboardIcon.hpp"

#include <QPainter>
#include <QPixmap>

namespace tarnwick::ui {

namespace {

constexpr const char* kThemeName = "input-keyboard-symbolic";

// A keyboard's outline with two rows of keys and a space bar, on a 16-unit grid.
QPixmap drawnKeyboard(const QColor& tint, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    painter.setPen(QPen(tint, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1, 3.5, 14, 9), 1.8, 1.8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    for (int row = 0; row < 2; ++row)
        for (int key = 0; key < 5; ++key)
            painter.drawRect(QRectF(3 + key * 2.2, 5.5 + row * 2.2, 1.3, 1.3));
    painter.drawRect(QRectF(5, 10, 6, 1.2));
    return pixmap;
}

} // namespace

QIcon keyboardIcon(const QColor& tint) {
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(kThemeName));
    // A theme's symbolic glyph is drawn in its own colour; only an exact match is taken.
    if (!themed.isNull() && themed.name() == QLatin1String(kThemeName)) return themed;
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addPixmap(drawnKeyboard(tint, size));
    return icon;
}

} // namespace tarnwick::ui
