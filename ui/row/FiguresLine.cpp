#include "ui/row/FiguresLine.hpp"

#include "ui/row/FigureItem.hpp"
#include "ui/row/FigureWidths.hpp"

#include <QEvent>

namespace tarnwick::ui {

FiguresLine::FiguresLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("figuresLine"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FiguresLine::addItem(FigureItem* item) {
    item->setParent(this);
    items_.push_back(item);
    updateGeometry();
}

QSize FiguresLine::sizeHint() const {
    int width = items_.empty() ? 0 : spacing * static_cast<int>(items_.size() - 1);
    int height = 0;
    for (const auto* item : items_) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

QSize FiguresLine::minimumSizeHint() const {
    int width = items_.empty() ? 0 : spacing * static_cast<int>(items_.size() - 1);
    for (const auto* item : items_)
        width += item->minimumSizeHint().width();
    return {width, sizeHint().height()};
}

bool FiguresLine::event(QEvent* event) {
    // An item's text changed its hint: the line's own hint and its items' places follow. Qt
    // asks a layout-less parent only while it is visible, so a line that comes back into
    // view (its row scrolled back, the panel reopened) takes its items' hints anew.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        updateGeometry();
        placeItems();
    }
    return QWidget::event(event);
}

void FiguresLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeItems();
}

void FiguresLine::placeItems() {
    std::vector<int> hints, minimums;
    for (const auto* item : items_) {
        hints.push_back(item->sizeHint().width());
        minimums.push_back(item->minimumSizeHint().width());
    }
    // When even the minimums do not fit, the last items run past the right edge and the line clips
    // them.
    const std::vector<int> widths = figureWidths(hints, minimums, spacing, width());
    int x = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const int itemHeight = items_[i]->sizeHint().height();
        // Each item keeps its hinted height and is centred in the line's.
        items_[i]->setGeometry(x, (height() - itemHeight) / 2, widths[i], itemHeight);
        x += widths[i] + spacing;
    }
}

} // namespace tarnwick::ui
