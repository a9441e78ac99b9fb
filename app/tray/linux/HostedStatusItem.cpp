/*
 * Shows one icon through whichever of two trays is present, preferring StatusNotifier over XEmbed.
 * The notifier's hostChanged signal, the X11 poll and setVisible() all lead to update(), which
 * decides whether the XEmbed icon is made, shown or hidden. Count and visibility are remembered
 * here so that an icon made late starts out right.
 */
#include "app/tray/linux/HostedStatusItem.hpp"

#include "app/tray/SystemTrayStatusItem.hpp"
#include "app/tray/linux/X11Compositing.hpp"

#include <QGuiApplication>

namespace tarnwick::tray {

namespace {

// Asked once a second: a MANAGER message is only sent to clients that watch the root window.
constexpr int kXEmbedPollMs = 1000;

} // namespace

HostedStatusItem::HostedStatusItem(QObject* parent) : StatusItem(parent), notifier_(menu_) {
    addStatusMenuActions(menu_, *this);
    connect(&notifier_, &StatusItem::activated, this, &StatusItem::activated);
    connect(&notifier_, &StatusItem::hostChanged, this, [this] {
        update();
        emit hostChanged();
    });
    connect(&xembedPoll_, &QTimer::timeout, this, &HostedStatusItem::checkXEmbedTray);
    // Only the X11 platform plugin offers this interface. Elsewhere the poll never starts and
    // xembedTray_ stays false. The direct check below saves waiting a second for the first answer.
    if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xembedPoll_.start(kXEmbedPollMs);
        checkXEmbedTray();
    }
}

HostedStatusItem::~HostedStatusItem() = default;

// A rectangle is known only for the XEmbed icon; with a StatusNotifier host, activationPoint() is
// what callers can use.
std::optional<QRect> HostedStatusItem::geometry() const {
    if (!usesNotifier() && xembed_) return xembed_->geometry();
    return std::nullopt;
}

void HostedStatusItem::setCount(qsizetype count, bool allPorts) {
    count_ = count;
    allPorts_ = allPorts;
    notifier_.setCount(count, allPorts);
    if (xembed_) xembed_->setCount(count, allPorts);
}

void HostedStatusItem::showMessage(const QString& text) {
    if (!usesNotifier() && xembed_)
        xembed_->showMessage(text);
    else
        notifier_.showMessage(text);
}

void HostedStatusItem::setVisible(bool visible) {
    visible_ = visible;
    update();
}

std::optional<QPoint> HostedStatusItem::activationPoint() const {
    return usesNotifier() ? notifier_.activationPoint() : std::nullopt;
}

bool HostedStatusItem::isHostAvailable() const {
    return usesNotifier() || xembedTray_;
}

void HostedStatusItem::checkXEmbedTray() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const bool running =
        x11 && x11SystemTrayRunning(x11->connection(), qgetenv("DISPLAY").toStdString());
    // Only a change goes further, so hostChanged is not emitted on every poll.
    if (running == xembedTray_) return;
    xembedTray_ = running;
    update();
    emit hostChanged();
}

void HostedStatusItem::update() {
    // With a visible item and an X11 tray but no host, this is true. Once a host registers it
    // turns false, and the existing XEmbed icon is hidden but kept for later.
    const bool xembedShown = visible_ && xembedTray_ && !usesNotifier();
    if (xembedShown && !xembed_) {
        xembed_ = std::make_unique<SystemTrayStatusItem>();
        connect(xembed_.get(), &StatusItem::activated, this, &StatusItem::activated);
        connect(xembed_.get(), &StatusItem::openRequested, this, &StatusItem::openRequested);
        connect(xembed_.get(), &StatusItem::settingsRequested, this,
                &StatusItem::settingsRequested);
        connect(xembed_.get(), &StatusItem::quitRequested, this, &StatusItem::quitRequested);
        // The new icon missed every earlier setCount(), so it gets the stored values before it is
        // shown.
        xembed_->setCount(count_, allPorts_);
    }
    if (xembed_) xembed_->setVisible(xembedShown);
    notifier_.setVisible(visible_);
}

} // namespace tarnwick::tray
