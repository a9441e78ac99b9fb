/*
 * Lays out a fixed row of key hints, with Esc pushed to the right by the stretch, and paints a
 * faint background behind them. It only displays the shortcuts; no key is handled here.
 */
#include "ui/menu/KeyHintBar.hpp"

#include "ui/menu/KeyHint.hpp"
#include "ui/style/Palette.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick::ui {

KeyHintBar::KeyHintBar(QWidget* parent) : QWidget(parent) {
    setObjectName("keyHintBar");
    setAccessibleName("Keyboard shortcuts");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 7, 12, 7);
    layout->setSpacing(12);
    layout->addWidget(new KeyHint("↑↓", "Navigate", this), 0, Qt::AlignVCenter);
    layout->addWidget(new KeyHint("O", "Open", this), 0, Qt::AlignVCenter);
    layout->addWidget(new KeyHint("T", "Terminal", this), 0, Qt::AlignVCenter);
    layout->addWidget(new KeyHint("K", "Kill", this), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // By name, as the desktop names the key: the common fonts draw U+238B as a blob at this size.
    layout->addWidget(new KeyHint("Esc", "Close", this), 0, Qt::AlignVCenter);
}

void KeyHintBar::setBottomCornerRadius(double radius) {
    bottomCornerRadius_ = radius;
    update();
}

void KeyHintBar::paintEvent(QPaintEvent*) {
    const QColor fill = withAlpha(Palette::of(*this).primary, 0.04);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    const double r = bottomCornerRadius_;
    // Square top corners, rounded bottom ones.
    QPainterPath path;
    path.moveTo(area.topLeft());
    path.lineTo(area.topRight());
    path.lineTo(area.right(), area.bottom() - r);
    // Qt counts angles anticlockwise from three o'clock, so a sweep of -90 from 0 runs clockwise
    // from the right side to the bottom. With r = 10 in an area of 320 by 30, the arc's box is 20
    // by 20 at (300, 10).
    path.arcTo(QRectF(area.right() - 2 * r, area.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(area.left() + r, area.bottom());
    // Continues from the bottom, at -90, to the left side. A radius of 0 leaves both corners
    // square.
    path.arcTo(QRectF(area.left(), area.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
    path.closeSubpath();
    painter.fillPath(path, fill);
}

} // namespace tarnwick::ui
