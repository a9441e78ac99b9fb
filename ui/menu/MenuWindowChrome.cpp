#include "ui/menu/MenuWindowChrome.hpp"

#include "ui/menu/MenuContentView.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarnwick::ui {

MenuWindowChrome::MenuWindowChrome(TarnwickViewModel& viewModel, double width,
                                   std::function<void(QSizeF)> onSizeChange, QWidget* parent)
    : QWidget(parent), width_(width), onSizeChange_(std::move(onSizeChange)),
      content_(new MenuContentView(viewModel, width, this)) {
    setObjectName("menuWindowChrome");
    setAccessibleName("Tarnwick");
    connect(content_, &MenuContentView::settingsRequested, this,
            &MenuWindowChrome::settingsRequested);
    connect(content_, &MenuContentView::quitRequested, this, &MenuWindowChrome::quitRequested);
}

void MenuWindowChrome::setMenuWidth(double width) {
    width_ = width;
    content_->setContentWidth(width);
    measure();
}

QSizeF MenuWindowChrome::sizeThatFits(double width) const {
    return {width, double(content_->sizeHint().height())};
}

void MenuWindowChrome::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
}

QSize MenuWindowChrome::sizeHint() const {
    return sizeThatFits(width_).toSize();
}

bool MenuWindowChrome::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) measure();
    return QWidget::event(event);
}

void MenuWindowChrome::paintEvent(QPaintEvent*) {}

void MenuWindowChrome::measure() {
    const QSizeF size = sizeThatFits(width_);
    content_->setGeometry(0, 0, int(width_), int(size.height()));
    if (size.isEmpty() && !reported_.isEmpty()) return;
    if (size == reported_) return;
    reported_ = size;
    if (onSizeChange_) onSizeChange_(size);
}

} // namespace tarnwick::ui
