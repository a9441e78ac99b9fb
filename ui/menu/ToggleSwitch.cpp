#include "ui/menu/ToggleSwitch.hpp"

#include "ui/menu/MenuFonts.hpp"
#include "ui/style/Palette.hpp"

#include <QPainter>

namespace tarnwick::ui {

ToggleSwitch::ToggleSwitch(const QString& objectName, const QString& caption, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setAccessibleName(caption);
    setText(caption);
    setCheckable(true);
    setFont(captionFont());
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + captionSpacing + trackWidth,
            std::max(metrics.height(), trackHeight)};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const Palette colours = Palette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track(width() - trackWidth, (height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    QColor caption = colours.primary;
    if (!isEnabled()) caption.setAlphaF(0.35f);
    painter.setPen(caption);
    painter.setFont(font());
    painter.drawText(QRectF(0, 0, track.left() - captionSpacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());

    QColor off = colours.primary;
    off.setAlphaF(colours.isDark ? 0.25f : 0.15f);
    QColor fill = isChecked() ? colours.accent : off;
    if (isDown()) fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // The knob keeps the window's colour, light or dark, so it stands out of either track.
    const double inset = 1.5;
    const double knob = trackHeight - 2 * inset;
    const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    QColor shadow = colours.primary;
    shadow.setAlphaF(0.2f);
    painter.setBrush(shadow);
    painter.drawEllipse(QRectF(x, track.top() + inset + 0.5, knob, knob));
    painter.setBrush(colours.isDark ? colours.primary : colours.windowBackground);
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));

    if (hasFocus()) {
        QColor ring = colours.accent;
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), trackHeight / 2.0 + 1.5,
                                trackHeight / 2.0 + 1.5);
    }
}

} // namespace tarnwick::ui
