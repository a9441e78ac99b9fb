#include "app/tray/MenuPanel.hpp"

#include "app/tray/QtGeometry.hpp"
#include "ui/menu/MenuWindowChrome.hpp"
#include "ui/style/RoundedRect.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QRegion>
#include <QWindow>

namespace tarnwick::tray {

namespace {

constexpr Qt::WindowFlags kPopupFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

} // namespace

MenuPanel::MenuPanel(ui::MenuWindowChrome* chrome, std::function<Point()> pointer)
    : chrome_(chrome), pointer_(std::move(pointer)) {
    setObjectName("menuPanel");
    setAccessibleName("Tarnwick");
    setWindowTitle("Tarnwick");
    setWindowFlags(kPopupFlags);
    // Chosen before the native window exists, so X gives it a visual with alpha.
    setAttribute(Qt::WA_TranslucentBackground);
    chrome_->setParent(this);
    setFocusProxy(chrome_);
    // The content reports from within its layout: the panel moves once that is done, once
    // for all the reports of a turn.
    follow_.setSingleShot(true);
    follow_.setInterval(0);
    connect(&follow_, &QTimer::timeout, this, [this] {
        if (isVisible()) followContent();
    });
    connect(chrome_, &ui::MenuWindowChrome::contentSizeChanged, this,
            &MenuPanel::contentSizeChanged);
}

void MenuPanel::placeAt(const PanelSite& site) {
    site_ = site;
    measureAt(site.screen);
}

void MenuPanel::standFree(const std::optional<Screen>& screen) {
    site_.reset();
    measureAt(screen);
}

void MenuPanel::measureAt(const std::optional<Screen>& screen) {
    const double width = menuWidth(screen);
    if (width != chrome_->menuWidth()) chrome_->setMenuWidth(width);
    // What the content reported while hidden may be stale by now.
    const QSizeF natural = chrome_->sizeThatFits(width);
    content_ = {natural.width(), natural.height()};
    followContent();
}

void MenuPanel::contentSizeChanged(QSizeF size) {
    if (!(size.width() > 0 && size.height() > 0)) return;
    const Size content{size.width(), size.height()};
    if (content == content_) return;
    content_ = content;
    // Hidden, it is only kept: the next opening measures afresh.
    if (isVisible()) follow_.start();
}

void MenuPanel::followContent() {
    if (!(content_.width > 0 && content_.height > 0)) return;
    if (!site_) {
        const QSize target = QSizeF(content_.width, content_.height).toSize();
        if (size() != target) resize(target);
        return;
    }
    // Once open, a new size keeps still the edge a bottom bar's panel is being used at.
    const auto frame = isVisible()
                           ? openPanelFrame(site_->button, site_->screen, site_->anchor, content_,
                                            toPlacement(geometry()), pointer_())
                           : panelFrame(site_->button, site_->screen, site_->anchor, content_);
    if (frame) place(toQRect(*frame));
}

void MenuPanel::setPresentation(Presentation presentation) {
    if (presentation == presentation_) return;
    presentation_ = presentation;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(presentation == Presentation::popup ? kPopupFlags : Qt::WindowFlags(Qt::Window));
    applyShape();
}

void MenuPanel::setTranslucent(bool translucent) {
    translucent_ = translucent;
    applyShape();
}

void MenuPanel::present() {
    show();
    raise();
    activateWindow();
    chrome_->setFocus(Qt::ActiveWindowFocusReason);
}

void MenuPanel::place(const QRect& frame) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        presentation_ == Presentation::popup)
        setFixedSize(frame.size());
    if (geometry() != frame) setGeometry(frame);
}

bool MenuPanel::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && presentation_ == Presentation::popup &&
        isVisible())
        emit resignedActive();
    return QWidget::event(event);
}

void MenuPanel::showEvent(QShowEvent* event) {
    // Sent before the window is mapped; a window manager may have dropped the states it had.
    if (windowHandle() && windowHandle()->handle()) emit aboutToMap();
    QWidget::showEvent(event);
}

void MenuPanel::hideEvent(QHideEvent* event) {
    // Hidden by the window manager (another workspace, say), it is still open where it was.
    if (!event->spontaneous()) site_.reset();
    QWidget::hideEvent(event);
}

void MenuPanel::closeEvent(QCloseEvent* event) {
    // The owner hides the panel, so that closing runs its whole close sequence.
    event->ignore();
    emit closeRequested();
}

void MenuPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chrome_->setGeometry(rect());
    applyShape();
}

void MenuPanel::paintEvent(QPaintEvent*) {
    // The chrome draws rounded corners; a decorated window needs square ones filled in.
    if (presentation_ == Presentation::window) QPainter(this).fillRect(rect(), palette().window());
}

void MenuPanel::applyShape() {
    const bool popup = presentation_ == Presentation::popup;
    chrome_->setTranslucent(popup && translucent_);
    if (popup && !translucent_) {
        setMask(ui::roundedRegion(QRectF(rect()), ui::MenuWindowChrome::cornerRadius));
    } else {
        clearMask();
    }
}

} // namespace tarnwick::tray
