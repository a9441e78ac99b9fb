#include "ui/style/HoverButton.hpp"

#include <QPainter>

namespace tarnwick::ui {

HoverButton::HoverButton(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
}

void HoverButton::setSymbol(const QString& systemName, QColor tint) {
    symbolName_ = systemName;
    tint_ = tint;
    update();
}
void HoverButton::setLabelText(const QString& text) {
    labelText_ = text;
    updateGeometry();
}
void HoverButton::setLabelColor(QColor color) {
    labelColor_ = color;
    update();
}
void HoverButton::setLabelFont(QFont font) {
    labelFont_ = font;
    updateGeometry();
}
void HoverButton::setIconSize(int size) {
    iconSize_ = size;
    updateGeometry();
}
void HoverButton::setLabelSpacing(int spacing) {
    labelSpacing_ = spacing;
    updateGeometry();
}

double HoverButton::targetOpacity(bool enabled, bool pressed, bool hovered) {
    if (!enabled) return 0.35;
    if (pressed) return 0.4;
    if (hovered) return 1.0;
    return 0.6;
}

double HoverButton::labelOpacity() const {
    return opacity_;
}
bool HoverButton::isHovered() const {
    return hovered_;
}

QSize HoverButton::sizeHint() const {
    return {iconSize_, iconSize_};
}
QSize HoverButton::minimumSizeHint() const {
    return sizeHint();
}

void HoverButton::paintEvent(QPaintEvent*) {}
void HoverButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    QAbstractButton::enterEvent(event);
}
void HoverButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    QAbstractButton::leaveEvent(event);
}
void HoverButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
}
bool HoverButton::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}
void HoverButton::fadeToTarget() {}

} // namespace tarnwick::ui
