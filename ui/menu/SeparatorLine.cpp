/*
 * Paints a thin translucent rule that starts at a given inset, taking the width its layout offers
 * at a fixed height.
 */
#include "ui/menu/SeparatorLine.hpp"

#include "ui/style/Palette.hpp"

#include <QPainter>

namespace tarnwick::ui {

SeparatorLine::SeparatorLine(const QString& objectName, int leftInset, QWidget* parent)
    : QWidget(parent), leftInset_(leftInset) {
    setObjectName(objectName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks and hovers pass through to what lies beneath the rule.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SeparatorLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(leftInset_, 0, width() - leftInset_, thickness),
                     withAlpha(Palette::of(*this).primary, 0.12));
}

} // namespace tarnwick::ui
