#include "ui/style/InstantTooltip.hpp"

#include <QWidget>

namespace tarnwick::ui {

InstantTooltip::InstantTooltip(QWidget* target, const QString& text, Qt::Alignment alignment,
                               double verticalOffset)
    : QObject(target), target_(target), text_(text), alignment_(alignment),
      verticalOffset_(verticalOffset) {}

InstantTooltip::~InstantTooltip() = default;

InstantTooltip* InstantTooltip::attach(QWidget* target, const QString& text,
                                       Qt::Alignment alignment, double verticalOffset) {
    return new InstantTooltip(target, text, alignment, verticalOffset);
}

InstantTooltip* InstantTooltip::of(const QWidget* target) {
    return target ? target->findChild<InstantTooltip*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void InstantTooltip::setText(const QString& text) {
    text_ = text;
}
QString InstantTooltip::text() const {
    return text_;
}
bool InstantTooltip::isShowing() const {
    return hint_ != nullptr;
}
QWidget* InstantTooltip::hint() const {
    return hint_;
}
bool InstantTooltip::eventFilter(QObject* watched, QEvent* event) {
    return QObject::eventFilter(watched, event);
}
void InstantTooltip::show() {}
void InstantTooltip::hide() {}

} // namespace tarnwick::ui
