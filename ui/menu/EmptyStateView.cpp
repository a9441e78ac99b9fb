/*
 * Stacks three centred labels and fills them through setState. The texts go straight to their
 * labels, while the symbol is kept by name and drawn by applyPalette, since its pixmap carries the
 * palette's colour. applyPalette therefore runs at construction, on a new symbol and on each
 * palette change.
 */
#include "ui/menu/EmptyStateView.hpp"

#include "ui/menu/MenuFonts.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/SymbolIcon.hpp"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick::ui {

namespace {

constexpr int symbolSize = 26;

void setTextColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

} // namespace

EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent), image_(new QLabel(this)), title_(new QLabel(this)), hint_(new QLabel(this)) {
    setObjectName("emptyState");
    image_->setObjectName("emptyStateImage");
    title_->setObjectName("emptyStateTitle");
    hint_->setObjectName("emptyStateHint");
    title_->setFont(calloutFont());
    hint_->setFont(caption2Font());
    for (QLabel* label : {image_, title_, hint_}) {
        label->setAlignment(Qt::AlignCenter);
        // Shows markup characters in a passed text literally.
        label->setTextFormat(Qt::PlainText);
    }
    hint_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 28, 12, 28);
    layout->setSpacing(6);
    layout->addWidget(image_);
    layout->addWidget(title_);
    layout->addWidget(hint_);
    applyPalette();
}

void EmptyStateView::setState(const QString& symbol, const QString& title, const QString& hint) {
    // Redraws the image only for a different symbol; symbol_ is set first because applyPalette
    // reads it.
    if (symbol != symbol_) {
        symbol_ = symbol;
        applyPalette();
    }
    title_->setText(title);
    title_->setAccessibleName(title);
    hint_->setText(hint);
    hint_->setAccessibleName(hint);
    hint_->setVisible(!hint.isEmpty());
}

QString EmptyStateView::title() const {
    return title_->text();
}

QString EmptyStateView::hint() const {
    // Asks whether the hint would show if this view did, so the answer holds before the window is
    // on screen.
    return hint_->isVisibleTo(this) ? hint_->text() : QString();
}

void EmptyStateView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // applyPalette changes only the labels' palettes, so it does not set off this event again.
    if (event->type() == QEvent::PaletteChange) applyPalette();
}

void EmptyStateView::applyPalette() {
    const Palette colours = Palette::of(*this);
    setTextColour(*title_, colours.secondary);
    setTextColour(*hint_, colours.tertiary);
    if (!symbol_.isEmpty())
        image_->setPixmap(
            symbolPixmap(symbol_, colours.secondary, symbolSize, devicePixelRatioF()));
}

} // namespace tarnwick::ui
