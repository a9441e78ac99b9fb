#include "app/tray/MenuPanel.hpp"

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

MenuPanel::MenuPanel(ui::MenuWindowChrome* chrome) : chrome_(chrome) {
    setObjectName("menuPanel");
    setAccessibleName("Tarnwick");
    setWindowTitle("Tarnwick");
    setWindowFlags(kPopupFlags);
    // Chosen before the native window exists, so X gives it a visual with alpha.
    setAttribute(Qt::WA_TranslucentBackground);
    chrome_->setParent(this);
    setFocusProxy(chrome_);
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
