/*
 * Paints a button as bare text or as text on a rounded fill, with pressed, disabled and focused
 * looks. Whether the fill colour is valid decides both the padding in the size hint and the
 * painting, so the two stay in agreement.
 */
#include "ui/menu/TextButton.hpp"

#include <QPainter>

namespace tarnwick::ui {

namespace {

constexpr int fillPaddingX = 8;
constexpr int fillPaddingY = 3;
constexpr double fillRadius = 5;

} // namespace

TextButton::TextButton(const QString& objectName, const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setAccessibleName(text);
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setTextColor(QColor colour) {
    text_ = colour;
    update();
}

void TextButton::setFillColor(QColor colour) {
    fill_ = colour;
    // The padding in sizeHint depends on there being a fill, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    QSize size(metrics.horizontalAdvance(text()), metrics.height());
    // A text of 40 by 15 asks for 56 by 21 with a fill.
    if (fill_.isValid()) size += QSize(2 * fillPaddingX, 2 * fillPaddingY);
    return size;
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill_.isValid()) {
        QColor fill = isDown() ? fill_.darker(120) : fill_;
        if (!isEnabled()) fill.setAlphaF(fill.alphaF() * 0.5f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), fillRadius, fillRadius);
    }
    QColor text = text_.isValid() ? text_ : palette().color(QPalette::ButtonText);
    if (!isEnabled()) text.setAlphaF(text.alphaF() * 0.5f);
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, this->text());
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a pixel, the 1-wide pen lies wholly inside the widget instead of being
        // cut at its edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), fillRadius,
                                fillRadius);
    }
}

} // namespace tarnwick::ui
