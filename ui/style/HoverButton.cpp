/*
 * Draws a button as an optional icon and title whose shared opacity follows the button's state.
 * Setters store the look and ask for a repaint, plus a new layout where the size hint may change.
 * Press, release, hover and enabling lead to fadeToTarget(), which reads the current state, picks
 * an opacity and moves opacity_ towards it. Painting applies that value and places the content by
 * the same sizes as sizeHint().
 */
#include "ui/style/HoverButton.hpp"

#include "ui/style/Palette.hpp"
#include "ui/style/SymbolIcon.hpp"
#include "ui/style/TextWidth.hpp"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace tarnwick::ui {

namespace {
constexpr qreal kFocusRadius = 3.75; // corners of 3 along the ring's middle
} // namespace

HoverButton::HoverButton(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : PanelButton(objectName, accessibleName, parent) {
    // QAbstractButton updates isDown() before it emits either signal, so fadeToTarget() already
    // reads the new state.
    connect(this, &QAbstractButton::pressed, this, &HoverButton::fadeToTarget);
    connect(this, &QAbstractButton::released, this, &HoverButton::fadeToTarget);
}

void HoverButton::setSymbol(const QString& systemName, QColor tint) {
    symbolName_ = systemName;
    tint_ = tint;
    updateGeometry();
    update();
}

void HoverButton::setLabelText(const QString& text) {
    labelText_ = text;
    updateGeometry();
    update();
}

void HoverButton::setLabelColor(QColor color) {
    labelColor_ = color;
    update();
}

void HoverButton::setLabelFont(QFont font) {
    labelFont_ = font;
    // QFont has no invalid state to mean unset, as QColor has, so a flag records that a font was
    // given.
    hasLabelFont_ = true;
    updateGeometry();
    update();
}

void HoverButton::setIconSize(int size) {
    iconSize_ = size;
    updateGeometry();
    update();
}

void HoverButton::setLabelSpacing(int spacing) {
    labelSpacing_ = spacing;
    updateGeometry();
    update();
}

void HoverButton::setIconRotation(double degrees) {
    rotation_ = degrees;
    update();
}

// The order ranks the states: a disabled button under the pointer stays at 0.35, and one pressed
// while hovered gives 0.4, not 1.0.
double HoverButton::targetOpacity(bool enabled, bool pressed, bool hovered) {
    if (!enabled) return 0.35;
    if (pressed) return 0.4;
    if (hovered) return 1.0;
    return 0.6;
}

double HoverButton::labelOpacity() const {
    return opacity_;
}

QFont HoverButton::effectiveFont() const {
    return hasLabelFont_ ? labelFont_ : font();
}

QSize HoverButton::sizeHint() const {
    const int icon = symbolName_.isEmpty() ? 0 : iconSize_;
    if (labelText_.isEmpty()) return {icon, icon};
    const QFontMetrics metrics(effectiveFont());
    // The gap counts only between an icon and a title: 16 + 4 + a title 40 wide makes 60, the
    // title alone 40.
    const int gap = icon > 0 ? labelSpacing_ : 0;
    return {icon + gap + textWidth(effectiveFont(), labelText_), std::max(icon, metrics.height())};
}

QSize HoverButton::minimumSizeHint() const {
    return sizeHint();
}

void HoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette colours = Palette::of(*this);
    // The ring is drawn before the opacity is set, so it keeps full strength while the label is
    // dimmed.
    if (hasKeyboardFocus()) paintFocusRing(painter, QRectF(rect()), kFocusRadius);
    painter.setOpacity(opacity_);

    const QSize content = sizeHint();
    // Centres icon and title as one block: 60 of content in a width of 100 starts at 20, and the
    // title follows at 20 + 16 + 4 = 40.
    int x = (width() - content.width()) / 2;
    if (!symbolName_.isEmpty()) {
        const QColor tint = tint_.isValid() ? tint_ : colours.primary;
        const QPixmap pixmap = symbolPixmap(symbolName_, tint, iconSize_, devicePixelRatioF());
        const QRectF target(x, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
        if (rotation_ != 0) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Moves the origin to the icon's centre, turns, and moves back; save() and restore()
            // keep the title unturned.
            painter.translate(target.center());
            painter.rotate(rotation_);
            painter.translate(-target.center());
            painter.drawPixmap(target, pixmap, pixmap.rect());
            painter.restore();
        } else {
            painter.drawPixmap(target.topLeft(), pixmap);
        }
        x += iconSize_ + labelSpacing_;
    }
    if (!labelText_.isEmpty()) {
        painter.setFont(effectiveFont());
        painter.setPen(labelColor_.isValid() ? labelColor_
                       : tint_.isValid()     ? tint_
                                             : colours.primary);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         labelText_);
    }
}

void HoverButton::hoverChanged() {
    fadeToTarget();
}

void HoverButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) fadeToTarget();
    PanelButton::changeEvent(event);
}

void HoverButton::fadeToTarget() {
    const double target = targetOpacity(isEnabled(), isDown(), isHovered());
    // A fade already heading for this target runs on, since a restart would stretch it; one
    // heading elsewhere stops, and the next starts from the opacity reached, without a jump.
    if (fade_ && fade_->state() == QAbstractAnimation::Running) {
        if (fade_->endValue().toDouble() == target) return;
        fade_->stop();
    }
    if (opacity_ == target) return;
    // A hidden button has nothing to fade: it takes the value at once.
    if (!isVisible()) {
        opacity_ = target;
        return;
    }
    if (!fade_) {
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(fadeMs);
        fade_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
    }
    fade_->setStartValue(opacity_);
    fade_->setEndValue(target);
    fade_->start();
}

} // namespace tarnwick::ui
