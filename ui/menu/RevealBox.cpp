#include "ui/menu/RevealBox.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <cmath>

namespace tarnwick::ui {

RevealBox::RevealBox(QWidget* child, Qt::Edge edge, QWidget* parent)
    : QWidget(parent), child_(child), edge_(edge), fade_(new QGraphicsOpacityEffect(this)),
      animation_(new QVariantAnimation(this)) {
    child_->setParent(this);
    child_->installEventFilter(this);
    fade_->setEnabled(false);
    child_->setGraphicsEffect(fade_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    hide();
}

void RevealBox::setRevealed(bool revealed, bool animated) {
    revealed_ = revealed;
    animation_->stop();
    const double target = revealed ? 1.0 : 0.0;
    if (!animated || progress_ == target) {
        setProgress(target);
        return;
    }
    animation_->setStartValue(progress_);
    animation_->setEndValue(target);
    animation_->start();
}

QSize RevealBox::sizeHint() const {
    return {child_->sizeHint().width(), int(std::lround(childHeight() * progress_))};
}

void RevealBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChild();
}

bool RevealBox::eventFilter(QObject* watched, QEvent* event) {
    // The child's own size can change while shown (a new font, a clear button).
    if (watched == child_ && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeChild();
    }
    return QWidget::eventFilter(watched, event);
}

void RevealBox::setProgress(double progress) {
    progress_ = progress;
    fade_->setOpacity(progress);
    fade_->setEnabled(progress < 1.0);
    // Shown from the start of a reveal, so the field inside can take the focus at once.
    setVisible(revealed_ || progress > 0.0);
    updateGeometry();
    placeChild();
}

int RevealBox::childHeight() const {
    return child_->hasHeightForWidth() ? child_->heightForWidth(width())
                                       : child_->sizeHint().height();
}

void RevealBox::placeChild() {
    const int full = childHeight();
    // From the top edge the child hangs from the box's bottom, so it moves down as the box
    // grows; from the bottom edge it stands at the top.
    const int y = edge_ == Qt::TopEdge ? height() - full : 0;
    child_->setGeometry(0, y, width(), full);
}

} // namespace tarnwick::ui
