/*
 * Paints the panel's background and keeps the content at its natural size, whatever height the
 * surrounding window has. Layout requests, show events and width changes all lead to measure(),
 * which places the content and emits contentSizeChanged only when the size differs from the last
 * one reported. Settings and quit requests are passed through unchanged.
 */
#include "ui/menu/MenuWindowChrome.hpp"

#include "ui/menu/KeyHintBar.hpp"
#include "ui/menu/MenuContentView.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"

#include <QEvent>
#include <QPainter>
#include <QTimer>

namespace tarnwick::ui {

namespace {

constexpr double borderWidth = 0.5;
// How much of the desktop shows through where a compositor blends the panel.
constexpr double translucentAlpha = 0.94;

} // namespace

MenuWindowChrome::MenuWindowChrome(TarnwickViewModel& viewModel, double width, QWidget* parent,
                                   RowFactory rowFactory)
    : QWidget(parent), width_(width),
      content_(new MenuContentView(viewModel, width, std::move(rowFactory), this)) {
    setObjectName("menuWindowChrome");
    setAccessibleName("Tarnwick");
    content_->keyHints().setBottomCornerRadius(cornerRadius);
    // The content has a layout of its own while this widget has none, so the content's layout
    // requests are picked up through the filter.
    content_->installEventFilter(this);
    connect(content_, &MenuContentView::settingsRequested, this,
            &MenuWindowChrome::settingsRequested);
    connect(content_, &MenuContentView::quitRequested, this, &MenuWindowChrome::quitRequested);
    // The first report waits for the owner to have connected to it.
    QTimer::singleShot(0, this, &MenuWindowChrome::measure);
}

void MenuWindowChrome::setMenuWidth(double width) {
    // Stored before measure() runs, because that reads width_ for both the geometry and the
    // report.
    width_ = width;
    content_->setContentWidth(width);
    updateGeometry();
    measure();
}

QSizeF MenuWindowChrome::sizeThatFits(double width) const {
    return {width, double(content_->naturalHeight(int(width)))};
}

void MenuWindowChrome::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
}

QSize MenuWindowChrome::sizeHint() const {
    return sizeThatFits(width_).toSize();
}

bool MenuWindowChrome::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) measure();
    return QWidget::event(event);
}

bool MenuWindowChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) measure();
    return QWidget::eventFilter(watched, event);
}

void MenuWindowChrome::paintEvent(QPaintEvent*) {
    const Palette colours = Palette::of(*this);
    QColor background = colours.windowBackground;
    if (translucent_) background = withAlpha(background, translucentAlpha);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the content's height, not this widget's, so the background does not stretch while the
    // window is taller than the content.
    paintRoundedRect(painter, QRectF(0, 0, width_, content_->height()), cornerRadius, background,
                     withAlpha(colours.primary, 0.08), borderWidth);
}

// Places the content and repaints on each call, but reports only a changed size: after 320 by 410,
// a second 320 by 410 stays silent.
void MenuWindowChrome::measure() {
    const QSizeF size = sizeThatFits(width_);
    // Whatever height the panel offers, the content keeps its natural one.
    content_->setGeometry(0, 0, int(width_), int(size.height()));
    update();
    // A measurement of nothing at all says nothing new; it never replaces a real one.
    if (size.isNull() && !reported_.isNull()) return;
    if (size == reported_) return;
    // Recorded before the signal goes out, so a slot that leads back here with the same size ends
    // at the comparison above instead of emitting again.
    reported_ = size;
    updateGeometry();
    emit contentSizeChanged(size);
}

} // namespace tarnwick::ui
