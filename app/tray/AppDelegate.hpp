#pragma once

#include "app/tray/Desktop.hpp"
#include "app/tray/PanelPlacement.hpp"
#include "state/TarnwickViewModel.hpp"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

namespace tarnwick {
class GlobalHotKey;
class KeyLayout;
} // namespace tarnwick

namespace tarnwick::ui {
class SettingsWindow;
} // namespace tarnwick::ui

namespace tarnwick::tray {

class ClickMonitor;
class KeyForwarder;
class MenuPanel;

// The top of the tray application: owns the view model, puts the count into the tray, and
// opens and closes the panel from the icon, its menu, the view model's requests and the
// keyboard, telling it at each opening where it belongs (it sizes and places itself). Without
// a tray host the panel stands as an ordinary window instead.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Where the panel belongs: start-up still waiting for a tray host to show the icon, the
    // icon in a tray, or an ordinary window while no tray is there.
    enum class Mode { waitingForTray, tray, window };

    struct Options {
        int trayWaitMs = 30'000; // how long a tray host may take to appear at start
        int trayPollMs = 1'000;
        // Started at login, where the panel with the tray may come after us: wait for it even
        // where none is in sight.
        bool autostarted = false;
    };

    AppDelegate(TarnwickViewModel::Dependencies dependencies, std::unique_ptr<Desktop> desktop,
                Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The system-wide shortcut, given before launch; without one there is none to register.
    void setHotKey(std::unique_ptr<GlobalHotKey> hotKey);
    // The layout the Settings window names keys by; without one, keys go by their US names.
    void setKeyLayout(std::unique_ptr<KeyLayout> layout);

    // The launch sequence: status icon, panel, subscriptions, the shortcut, key forwarding,
    // then the scans.
    void applicationDidFinishLaunching();

    // The icon's click: closes a visible panel, else opens it without keyboard navigation.
    void togglePopover();
    void openPanel(bool keyboardNavigation);
    // The shortcut and `tarnwick toggle`: closes a visible panel, else opens it for the
    // keyboard.
    void toggleFromShortcut();
    void closePanel();
    // From the desktop entry or a second start: opens the panel (never closes it), and shows
    // it as a window while no tray host is there.
    void showPanel();
    // The one Settings window, made on the first request and brought to the front on each.
    void openSettings();

    TarnwickViewModel& viewModel() { return *viewModel_; }
    MenuPanel* menuPanel() const { return menuPanel_.get(); }
    GlobalHotKey* hotKey() const { return hotKey_.get(); }
    ui::SettingsWindow* settingsWindow() const { return settingsWindow_.get(); }
    Mode mode() const { return mode_; }

signals:
    // "Quit" in the panel or the icon's menu.
    void quitRequested();

private:
    Rect statusButtonRect() const;
    void publishCount(qsizetype count, bool allPorts);
    void activated(QSystemTrayIcon::ActivationReason reason);
    void clickedElsewhere();
    void subscribeHotKey();
    void applyHotKey(bool enabled, const HotKeyConfig& config, bool recording);
    void pollTray();
    void enterTray();
    void enterWindow();

    std::unique_ptr<TarnwickViewModel> viewModel_;
    std::unique_ptr<Desktop> desktop_;
    Options options_;
    std::unique_ptr<StatusItem> statusItem_;
    std::unique_ptr<MenuPanel> menuPanel_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<KeyLayout> keyLayout_;
    std::unique_ptr<ui::SettingsWindow> settingsWindow_;
    KeyForwarder* keyForwarder_ = nullptr; // a child
    std::unique_ptr<ClickMonitor> clickMonitor_;
    QElapsedTimer closedByClick_; // since a click elsewhere closed the panel
    std::optional<std::pair<qsizetype, bool>> publishedCount_; // and whether all ports

    Mode mode_ = Mode::waitingForTray;
    QTimer trayPoll_;
    QElapsedTimer trayWait_;
};

} // namespace tarnwick::tray
