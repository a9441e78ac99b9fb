#include "app/tray/AppDelegate.hpp"

#include "app/tray/GlobalHotKey.hpp"
#include "app/tray/KeyForwarding.hpp"
#include "app/tray/MenuPanel.hpp"
#include "app/tray/QtGeometry.hpp"
#include "app/tray/TrayBadge.hpp"
#include "state/HotKeyText.hpp"
#include "ui/menu/MenuWindowChrome.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/style/InstantTooltip.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

namespace tarnwick::tray {

AppDelegate::AppDelegate(TarnwickViewModel::Dependencies dependencies,
                         std::unique_ptr<Desktop> desktop, Options options, QObject* parent)
    : QObject(parent), viewModel_(std::make_unique<TarnwickViewModel>(std::move(dependencies))),
      desktop_(std::move(desktop)), options_(options) {
    connect(&trayPoll_, &QTimer::timeout, this, &AppDelegate::pollTray);
}

// Torn down by hand, users before what they use. The view model and the desktop are declared
// first, so they are destroyed after the other members and outlive the windows that refer to them.
AppDelegate::~AppDelegate() {
    // The forwarder is a child, deleted only by the QObject base after the members are gone, and
    // its callbacks read the panel and the view model. It must stop seeing events first. It is
    // null when launch never ran.
    if (keyForwarder_) QCoreApplication::instance()->removeEventFilter(keyForwarder_);
    // Its queued presses and registration go before the panel they would open.
    hotKey_.reset();
    // Made with the view model and the key layout, so it goes while both still exist.
    settingsWindow_.reset();
    // The panel's connections and its pointer reach into this object: it goes first, while all
    // of it is alive.
    menuPanel_.reset();
    statusItem_.reset();
}

void AppDelegate::setHotKey(std::unique_ptr<GlobalHotKey> hotKey) {
    hotKey_ = std::move(hotKey);
}

void AppDelegate::setKeyLayout(std::unique_ptr<KeyLayout> layout) {
    keyLayout_ = std::move(layout);
}

void AppDelegate::applicationDidFinishLaunching() {
    statusItem_ = desktop_->makeStatusItem();
    connect(statusItem_.get(), &StatusItem::activated, this, &AppDelegate::activated);
    connect(statusItem_.get(), &StatusItem::openRequested, this, &AppDelegate::showPanel);
    connect(statusItem_.get(), &StatusItem::settingsRequested, this, &AppDelegate::openSettings);
    connect(statusItem_.get(), &StatusItem::quitRequested, this, &AppDelegate::quitRequested);
    connect(statusItem_.get(), &StatusItem::hostChanged, this, [this] {
        if (mode_ != Mode::tray) pollTray();
    });

    auto* chrome = new ui::MenuWindowChrome(*viewModel_, maximumMenuWidth);
    menuPanel_ = std::make_unique<MenuPanel>(chrome, [this] { return desktop_->pointer(); });
    menuPanel_->setGeometry(0, 0, int(maximumMenuWidth), 200);
    // Where clicks elsewhere can be watched, losing the focus (to a browser or terminal the
    // panel opened) leaves the panel open; elsewhere it is the sign of a click outside.
    clickMonitor_ = desktop_->makeClickMonitor([this] { clickedElsewhere(); });
    connect(menuPanel_.get(), &MenuPanel::resignedActive, this, [this] {
        if (!clickMonitor_ || !clickMonitor_->isRunning()) closePanel();
    });
    connect(menuPanel_.get(), &MenuPanel::closeRequested, this, &AppDelegate::closePanel);
    connect(menuPanel_.get(), &MenuPanel::aboutToMap, this, [this] {
        if (menuPanel_->presentation() == MenuPanel::Presentation::popup)
            desktop_->keepOutOfTaskbar(*menuPanel_->windowHandle());
    });
    connect(chrome, &ui::MenuWindowChrome::quitRequested, this, &AppDelegate::quitRequested);
    connect(chrome, &ui::MenuWindowChrome::settingsRequested, this, &AppDelegate::openSettings);

    // By hand where no tray is in sight, nothing would show while we waited: the window at
    // once, which a tray that comes later still replaces.
    bool windowAtOnce = false;
    if (desktop_->isTrayAvailable()) {
        enterTray();
    } else {
        trayWait_.start();
        trayPoll_.start(options_.trayPollMs);
        windowAtOnce = !options_.autostarted && !desktop_->isTrayExpected();
    }

    // The count as published, repeats dropped, applied on a later turn of the event loop. The
    // list comes filtered by the show-all preference it was scanned with, which names it.
    auto countChanged = [this] {
        const std::pair count{qsizetype(viewModel_->navigation().processes().size()),
                              viewModel_->settings().showAll()};
        if (publishedCount_ == count) return;
        publishedCount_ = count;
        QMetaObject::invokeMethod(
            this, [this, count] { publishCount(count.first, count.second); }, Qt::QueuedConnection);
    };
    connect(&viewModel_->navigation(), &Navigation::processesChanged, this, countChanged);
    countChanged();

    connect(
        viewModel_.get(), &TarnwickViewModel::closePopoverRequested, this,
        [this] {
            if (menuPanel_->isVisible()) closePanel();
        },
        Qt::QueuedConnection);

    subscribeHotKey();
    // The panel has closed by then: the desktop's notification says it.
    connect(&viewModel_->actions(), &ProcessActions::terminalActionFailed, this,
            [this](const QString& message) { statusItem_->showMessage(message); });

    keyForwarder_ = new KeyForwarder(
        [this] {
            return menuPanel_->isVisible() && menuPanel_->isActiveWindow() &&
                   viewModel_->navigation().keyboardNavigationActive();
        },
        [this](const KeyEvent& event) { return viewModel_->navigation().handleKeyDown(event); },
        this);
    QCoreApplication::instance()->installEventFilter(keyForwarder_);

    viewModel_->scanCycle().startMonitoring();
    if (windowAtOnce) {
        enterWindow();
        showPanel();
    }
}

void AppDelegate::togglePopover() {
    if (menuPanel_ && menuPanel_->isVisible())
        closePanel();
    else if (!closedByClick_.isValid() ||
             closedByClick_.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval())
        openPanel(false);
    closedByClick_.invalidate();
}

void AppDelegate::openPanel(bool keyboardNavigation) {
    if (!menuPanel_) return;
    if (mode_ == Mode::waitingForTray) enterWindow();
    if (keyboardNavigation) viewModel_->navigation().beginKeyboardNavigation();
    const auto screens = desktop_->screens();
    const bool inTray = mode_ == Mode::tray;
    if (inTray) {
        // Asked on every opening: a compositor can start or stop while Tarnwick runs.
        const bool compositing = desktop_->isCompositing();
        menuPanel_->setTranslucent(compositing);
        ui::InstantTooltip::setDesktopCompositing(compositing);
    }
    if (const auto site = inTray ? panelSite(statusButtonRect(), screens) : std::nullopt)
        menuPanel_->placeAt(*site);
    else
        menuPanel_->standFree(screens.empty() ? std::nullopt : std::optional(screens.front()));
    menuPanel_->present();
    if (clickMonitor_ && inTray) clickMonitor_->start();
    // Again once mapped: after a change of window type Qt maps a native window made anew,
    // which the mark before mapping missed.
    if (inTray) desktop_->keepOutOfTaskbar(*menuPanel_->windowHandle());
    viewModel_->navigation().setIsMenuOpen(true);
    viewModel_->scanCycle().refresh();
    viewModel_->scanCycle().startFastTimer();
}

void AppDelegate::toggleFromShortcut() {
    if (menuPanel_ && menuPanel_->isVisible())
        closePanel();
    else
        openPanel(true);
}

void AppDelegate::closePanel() {
    if (clickMonitor_) clickMonitor_->stop();
    if (!menuPanel_ || !menuPanel_->isVisible()) return;
    menuPanel_->hide();
    viewModel_->menuDidClose();
}

void AppDelegate::clickedElsewhere() {
    if (!menuPanel_ || !menuPanel_->isVisible()) return;
    const Point pointer = desktop_->pointer();
    // The icon's own click toggles the panel itself.
    if (const auto icon = statusItem_->geometry(); icon && toPlacement(*icon).contains(pointer))
        return;
    if (toPlacement(menuPanel_->geometry()).contains(pointer)) return;
    closePanel();
    // A host that keeps the icon's place to itself sends the click that closed the panel on to
    // the icon as an activation too: that one must not open it again.
    if (!statusItem_->geometry()) closedByClick_.start();
}

void AppDelegate::showPanel() {
    if (!menuPanel_) return;
    if (mode_ == Mode::waitingForTray) enterWindow();
    if (menuPanel_->isVisible())
        menuPanel_->present();
    else
        openPanel(false);
}

void AppDelegate::openSettings() {
    // The panel stays on top of every window: it gives way to the one the user asked for.
    closePanel();
    if (!settingsWindow_) {
        settingsWindow_ =
            std::make_unique<ui::SettingsWindow>(viewModel_->settings(), keyLayout_.get());
    }
    settingsWindow_->showAndRaise();
}

Rect AppDelegate::statusButtonRect() const {
    if (const auto geometry = statusItem_->geometry()) return toPlacement(*geometry);
    // Where the host says it was clicked; the pointer where it does not say.
    const auto clicked = statusItem_->activationPoint();
    const Point pointer = clicked ? toPlacement(*clicked) : desktop_->pointer();
    return pointerButton(pointer, screenAt(desktop_->screens(), pointer));
}

void AppDelegate::publishCount(qsizetype count, bool allPorts) {
    if (statusItem_) statusItem_->setCount(count, allPorts);
    if (menuPanel_) menuPanel_->setWindowTitle(windowTitle(count));
}

void AppDelegate::activated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        togglePopover();
        break;
    case QSystemTrayIcon::DoubleClick:
        // A Trigger came first and opened the panel; with none, or when the panel closed in
        // between (a click elsewhere, then the icon again within the double-click time), the
        // double click is the user asking for the panel. GNOME's AppIndicator activates so.
        if (menuPanel_ && !menuPanel_->isVisible()) openPanel(false);
        break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Context: // the host shows the context menu itself
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void AppDelegate::subscribeHotKey() {
    if (!hotKey_) return;
    hotKey_->setOnActivate([this] { toggleFromShortcut(); });
    // Every assignment counts, an unchanged one too: each leads to a fresh registration. The
    // values are taken as they were at the change and applied on a later turn.
    auto changed = [this] {
        QMetaObject::invokeMethod(
            this,
            [this, enabled = viewModel_->settings().hotKeyEnabled(),
             config = viewModel_->settings().hotKeyConfig(),
             recording = viewModel_->settings().isRecordingHotKey()] {
                applyHotKey(enabled, config, recording);
            },
            Qt::QueuedConnection);
    };
    connect(&viewModel_->settings(), &Settings::hotKeyEnabledChanged, this, changed);
    connect(&viewModel_->settings(), &Settings::hotKeyConfigChanged, this, changed);
    connect(&viewModel_->settings(), &Settings::isRecordingHotKeyChanged, this, changed);
    changed();
}

void AppDelegate::applyHotKey(bool enabled, const HotKeyConfig& config, bool recording) {
    const bool wanted = enabled && !recording;
    const bool ok = hotKey_->update(wanted ? std::optional(config) : std::nullopt);
    if (!wanted) return;
    viewModel_->settings().setHotKeyStatus(hotKey_->status());
    // A session without the service keeps the wish for the next one; otherwise switched off
    // so the Settings toggle shows the truth, which unregisters again.
    if (!ok && hotKey_->status().problem != HotKeyStatus::Problem::unavailable)
        viewModel_->settings().setHotKeyEnabled(false);
}

void AppDelegate::pollTray() {
    if (desktop_->isTrayAvailable()) {
        enterTray();
    } else if (mode_ == Mode::waitingForTray && trayWait_.elapsed() >= options_.trayWaitMs) {
        enterWindow();
        showPanel();
    }
}

void AppDelegate::enterTray() {
    trayPoll_.stop();
    closePanel();
    mode_ = Mode::tray;
    menuPanel_->setPresentation(MenuPanel::Presentation::popup);
    statusItem_->setVisible(true);
}

void AppDelegate::enterWindow() {
    mode_ = Mode::window;
    menuPanel_->setPresentation(MenuPanel::Presentation::window);
}

} // namespace tarnwick::tray
