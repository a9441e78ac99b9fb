/*
 * Paints a small text button itself, in a filled or a bordered look. Mouse and focus handlers only
 * record state and request a repaint; paintEvent then picks the colours from that state, the tint
 * and the current palette.
 */
#include "ui/style/CompactButton.hpp"

#include "ui/style/Palette.hpp"
#include "ui/style/TextWidth.hpp"

#include <QFocusEvent>
#include <QPainter>

namespace tarnwick::ui {

namespace {
constexpr int kPaddingX = 8;
constexpr int kFontPixels = 11;
constexpr qreal kRadius = 5;
} // namespace

CompactButton::CompactButton(const QString& objectName, const QString& text, Look look,
                             QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setObjectName(objectName);
    setText(text);
    setAccessibleName(text);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    QFont small = font();
    small.setPixelSize(kFontPixels);
    if (look == Look::filled) small.setWeight(QFont::Medium);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CompactButton::setTint(QColor tint) {
    tint_ = tint;
    update();
}

QSize CompactButton::sizeHint() const {
    // A text 30 pixels wide gives 46 by 20. With the fixed size policy, layouts use exactly this
    // size.
    return {textWidth(font(), text()) + 2 * kPaddingX, controlHeight};
}

QSize CompactButton::minimumSizeHint() const {
    return sizeHint();
}

void CompactButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor text;
    if (look_ == Look::filled) {
        // An unset tint is an invalid QColor, which selects the palette's accent.
        QColor fill = tint_.isValid() ? tint_ : colours.accent;
        if (isDown())
            fill = fill.darker(125);
        else if (hovered_)
            fill = fill.lighter(110);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(area, kRadius, kRadius);
        text = Qt::white;
    } else {
        QColor fill = colours.primary;
        // Pressed wins over hovered, as in the filled look.
        fill.setAlphaF(isDown() ? 0.16f : hovered_ ? 0.11f : 0.07f);
        QColor border = colours.primary;
        border.setAlphaF(0.2f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(area, kRadius, kRadius);
        text = colours.primary;
    }
    if (keyboardFocus_) {
        painter.setPen(QPen(colours.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        // One pixel in from the edge in all, so the 1.5-pixel ring, reaching 0.75 to each side, is
        // not cut off.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    // Set after the shape and the ring are painted, so it fades only the text.
    if (!isEnabled()) painter.setOpacity(0.5);
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

void CompactButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CompactButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CompactButton::focusInEvent(QFocusEvent* event) {
    // Other reasons, such as the window becoming active again, give focus without the ring.
    keyboardFocus_ =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void CompactButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

} // namespace tarnwick::ui
