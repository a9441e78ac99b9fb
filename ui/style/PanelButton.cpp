/*
 * Keeps the hover and keyboard focus state shared by the panel's buttons and draws their focus
 * ring. The event handlers update the flags first, then call update() or hoverChanged(), and
 * finally pass the event on to QAbstractButton.
 */
#include "ui/style/PanelButton.hpp"

#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"

#include <QEnterEvent>
#include <QFocusEvent>

namespace tarnwick::ui {

namespace {
constexpr qreal kFocusRingWidth = 1.5;
} // namespace

PanelButton::PanelButton(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    // A click must not take the focus from the search field; Tab still reaches the button.
    setFocusPolicy(Qt::TabFocus);
}

void PanelButton::paintFocusRing(QPainter& painter, const QRectF& area, qreal radius) const {
    paintRoundedRect(painter, area, radius, QColor(), Palette::of(*this).accent, kFocusRingWidth);
}

void PanelButton::enterEvent(QEnterEvent* event) {
    // Set before hoverChanged(), because overrides read isHovered() to choose the new look.
    hovered_ = true;
    hoverChanged();
    QAbstractButton::enterEvent(event);
}

void PanelButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    hoverChanged();
    QAbstractButton::leaveEvent(event);
}

void PanelButton::focusInEvent(QFocusEvent* event) {
    // Focus gained for another reason, such as a plain setFocus() or the window becoming active
    // again, clears the flag and shows no ring.
    keyboardFocus_ =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void PanelButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

} // namespace tarnwick::ui
