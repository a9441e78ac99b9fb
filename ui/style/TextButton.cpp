/*
 * Draws a text button in one of three looks. The constructor sets the small font, which sizeHint()
 * measures and painting uses; colours are resolved on each paint, from those set or else from the
 * widget's palette. Hover and press state comes from PanelButton and QAbstractButton.
 */
#include "ui/style/TextButton.hpp"

#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"
#include "ui/style/TextWidth.hpp"

#include <QPainter>

namespace tarnwick::ui {

namespace {
constexpr int kPaddingX = 8;
constexpr int kPaddingY = 3;
constexpr qreal kRadius = 5;
constexpr int kFontPixels = 11;
} // namespace

TextButton::TextButton(const QString& objectName, const QString& text, Look look, QWidget* parent)
    : PanelButton(objectName, text, parent), look_(look) {
    setText(text);
    QFont small = font();
    small.setPixelSize(kFontPixels);
    if (look == Look::filled) small.setWeight(QFont::Medium);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setFillColor(QColor colour) {
    fill_ = colour;
    update();
}

void TextButton::setTextColor(QColor colour) {
    text_ = colour;
    update();
}

QSize TextButton::sizeHint() const {
    // The local name hides text(), so the label needs this->text(); the member text_ is a colour.
    const QSize text(textWidth(font(), this->text()), QFontMetrics(font()).height());
    if (look_ == Look::plain) return text;
    // A label of 40 by 14 becomes 56 by 20 with the padding on both sides.
    return text + QSize(2 * kPaddingX, 2 * kPaddingY);
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set first, so that fill, border, ring and text all dim together.
    if (!isEnabled()) painter.setOpacity(0.5);
    const Palette colours = Palette::of(*this);
    const QRectF area(rect());
    QColor text = text_.isValid() ? text_ : colours.primary;
    if (look_ == Look::filled) {
        QColor fill = fill_.isValid() ? fill_ : colours.accent;
        if (isDown())
            fill = fill.darker(125);
        else if (isHovered())
            fill = fill.lighter(110);
        paintRoundedRect(painter, area, kRadius, fill);
        if (!text_.isValid()) text = Qt::white;
    } else if (look_ == Look::bordered) {
        // An alpha for the window's text colour, so pressing darkens the button under dark text
        // and lightens it under light text.
        const double fill = isDown() ? 0.16 : isHovered() ? 0.11 : 0.07;
        paintRoundedRect(painter, area, kRadius, withAlpha(colours.primary, fill),
                         withAlpha(colours.primary, 0.2));
    }
    if (hasKeyboardFocus()) paintFocusRing(painter, area, kRadius);
    painter.setPen(text);
    painter.drawText(rect(), Qt::AlignCenter, this->text());
}

} // namespace tarnwick::ui
