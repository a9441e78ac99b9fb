#include "ui/style/InstantTooltip.hpp"

#include "ui/style/HintBubble.hpp"

#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace tarnwick::ui {

namespace {
bool desktopCompositing = false;
} // namespace

InstantTooltip::InstantTooltip(QWidget* target, const QString& text, Qt::Alignment alignment,
                               double verticalOffset)
    : QObject(target), target_(target), alignment_(alignment), verticalOffset_(verticalOffset) {
    setObjectName(QStringLiteral("instantTooltip"));
    target->installEventFilter(this);
    setText(text);
}

InstantTooltip::~InstantTooltip() {
    delete hint_.data();
}

InstantTooltip* InstantTooltip::attach(QWidget* target, const QString& text,
                                       Qt::Alignment alignment, double verticalOffset) {
    if (!target) return nullptr;
    if (auto* existing = of(target)) {
        existing->alignment_ = alignment;
        existing->verticalOffset_ = verticalOffset;
        existing->setText(text);
        return existing;
    }
    return new InstantTooltip(target, text, alignment, verticalOffset);
}

InstantTooltip* InstantTooltip::of(const QWidget* target) {
    return target ? target->findChild<InstantTooltip*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void InstantTooltip::setText(const QString& text) {
    text_ = text;
    // Screen readers get the hint without a second, native tool tip popping up.
    target_->setAccessibleDescription(text);
    if (hint_) {
        hint_->setText(text);
        place();
    }
}

QString InstantTooltip::text() const {
    return text_;
}

bool InstantTooltip::isShowing() const {
    return hint_ && hint_->isVisible();
}

QWidget* InstantTooltip::hint() const {
    return hint_;
}

bool InstantTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Enter:
            startWait();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
        // Like the desktop's own tooltips: a click means the hint has been read, and the
        // hint must not stay over what the click opens (a row's details, under its port).
        case QEvent::MouseButtonPress:
            if (wait_) wait_->stop();
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void InstantTooltip::startWait() {
    if (!wait_) {
        wait_ = new QTimer(this);
        wait_->setSingleShot(true);
        // A coarse timer may fire up to 5 % early; the wait is a promise.
        wait_->setTimerType(Qt::PreciseTimer);
        wait_->setInterval(delayMs);
        connect(wait_, &QTimer::timeout, this, &InstantTooltip::show);
    }
    wait_->start(); // restarts a pending wait
}

void InstantTooltip::setDesktopCompositing(bool compositing) {
    desktopCompositing = compositing;
}

void InstantTooltip::place() {
    hint_->move(bubbleOrigin(hint_->bubbleSize()) - hint_->bubbleRect().topLeft());
}

QPoint InstantTooltip::bubbleOrigin(QSize bubble) const {
    const QRect area(target_->mapToGlobal(QPoint(0, 0)), target_->size());
    // visualAlignment() would make a missing horizontal alignment a leading one.
    const Qt::Alignment align =
        alignment_ & Qt::AlignHorizontal_Mask
            ? QStyle::visualAlignment(target_->layoutDirection(), alignment_)
            : alignment_;
    int x = area.center().x() - bubble.width() / 2;
    if (align & Qt::AlignLeft) x = area.left();
    if (align & Qt::AlignRight) x = area.left() + area.width() - bubble.width();
    int y = area.center().y() - bubble.height() / 2;
    if (align & Qt::AlignTop) y = area.top();
    if (align & Qt::AlignBottom) y = area.top() + area.height() - bubble.height();
    y += static_cast<int>(std::lround(verticalOffset_));
    return {x, y};
}

void InstantTooltip::show() {
    if (!target_->isVisible()) return;
    // A window of its own, because the hint must reach past the control and past the panel's
    // edges, over neighbours, without taking room in any layout or pointer events from them.
    if (!hint_) hint_ = new HintBubble(text_, *target_, desktopCompositing);
    place();
    hint_->show();
}

void InstantTooltip::hide() {
    if (!hint_) return;
    hint_->hide();
    hint_->deleteLater();
    hint_ = nullptr;
}

} // namespace tarnwick::ui
