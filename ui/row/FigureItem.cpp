/*
 * Draws a symbol followed by a short text and reports to its parent how much width the pair wants
 * and can shrink to. setContent() stores what to show; the size hints measure it, and paintEvent()
 * draws it through shownText(), which cuts the text to the width granted.
 */
#include "ui/row/FigureItem.hpp"

#include "ui/style/SymbolIcon.hpp"
#include "ui/style/TextWidth.hpp"

#include <QPainter>

namespace tarnwick::ui {

FigureItem::FigureItem(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FigureItem::setContent(const QString& symbol, const QString& text, QColor color) {
    // A new colour alone needs only a repaint; a new symbol or text also makes the parent ask for
    // the hints again.
    const bool resized = symbol != symbol_ || text != text_;
    symbol_ = symbol;
    text_ = text;
    color_ = color;
    setAccessibleName(text);
    if (resized) updateGeometry();
    update();
}

// As tall as the text's ascent, as symbols inline with text are.
int FigureItem::iconSize() const {
    return fontMetrics().ascent();
}

QSize FigureItem::sizeHint() const {
    return {iconSize() + spacing + textWidth(font(), text_), fontMetrics().height()};
}

QSize FigureItem::minimumSizeHint() const {
    // Squeezed, the text gives way to an ellipsis; the symbol stays.
    const int squeezed =
        std::min(textWidth(font(), text_), textWidth(font(), QStringLiteral("W…")));
    return {iconSize() + spacing + squeezed, fontMetrics().height()};
}

QString FigureItem::shownText() const {
    // Takes off what sizeHint() adds: with a 10 pixel icon and a 30 pixel text the hint is 42,
    // which leaves 30 here.
    return fontMetrics().elidedText(text_, Qt::ElideRight, width() - iconSize() - spacing);
}

void FigureItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int icon = iconSize();
    painter.drawPixmap(QPoint(0, (height() - icon) / 2),
                       symbolPixmap(symbol_, color_, icon, devicePixelRatioF()));
    painter.setPen(color_);
    painter.drawText(rect().adjusted(icon + spacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     shownText());
}

} // namespace tarnwick::ui
