/*
 * Shows a symbol for a server reachable from other machines, with the visibility, accessible name
 * and tooltip all following the stored address. The constructor attaches an empty tooltip and
 * hides the widget; setAddress() later fills in the one and shows the other.
 */
#include "ui/row/ExposureMark.hpp"

#include "ui/style/InstantTooltip.hpp"
#include "ui/style/SymbolIcon.hpp"

#include <QPainter>

namespace tarnwick::ui {

namespace {

constexpr int kTooltipOffset = 24;

} // namespace

ExposureMark::ExposureMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("exposureMark"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    InstantTooltip::attach(this, QString(), Qt::AlignBottom | Qt::AlignLeading, kTooltipOffset);
    hide();
}

void ExposureMark::setAddress(const QString& address) {
    // The visibility is compared too: isVisible() is false under a hidden parent, so the same
    // address then runs through again, with the same result.
    if (address == address_ && isVisible() == !address.isEmpty()) return;
    address_ = address;
    setVisible(!address.isEmpty());
    // hintText() reads address_, so this must follow the assignment.
    setAccessibleName(hintText());
    InstantTooltip::of(this)->setText(hintText());
}

void ExposureMark::setColor(QColor color) {
    color_ = color;
    update();
}

QString ExposureMark::hintText() const {
    return address_.isEmpty() ? QString()
                              : QStringLiteral("Reachable from the network on ") + address_;
}

QSize ExposureMark::sizeHint() const {
    return {symbolSize, symbolSize};
}

void ExposureMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(
        QPoint(0, (height() - symbolSize) / 2),
        symbolPixmap(QStringLiteral("network"), color_, symbolSize, devicePixelRatioF()));
}

} // namespace tarnwick::ui
