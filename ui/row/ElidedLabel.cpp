/*
 * Draws one line of text cut to the current width. The size hint is that of the whole text, while
 * the drawn text is worked out from the width at each paint, so a resize leaves nothing stale.
 */
#include "ui/row/ElidedLabel.hpp"

#include "ui/style/TextWidth.hpp"

#include <QPainter>

namespace tarnwick::ui {

ElidedLabel::ElidedLabel(const QString& objectName, Qt::TextElideMode mode, QWidget* parent)
    : QWidget(parent), mode_(mode) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    // An unchanged text costs neither a new layout nor a repaint.
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text_, mode_, width());
}

void ElidedLabel::setColor(QColor color) {
    color_ = color;
    update();
}

void ElidedLabel::setMinimumTextWidth(int width) {
    minimumTextWidth_ = width;
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    return {textWidth(font(), text_), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    // A short text asks for no more than its own width: with a minimum of 40, a text 25 wide gives
    // 25 and one 90 wide gives 40.
    return {std::min(minimumTextWidth_, sizeHint().width()), fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace tarnwick::ui
