#pragma once

#include <QWidget>

namespace tarnwick::ui {
class MenuWindowChrome;
}

namespace tarnwick::tray {

// The one window that shows the menu content: a frameless, always-on-top tool window beside
// the tray icon, or an ordinary window while no tray host runs. Not a Qt::Popup: Qt leaves
// popups out of the accessibility tree, so a screen reader could not walk the panel.
class MenuPanel : public QWidget {
    Q_OBJECT

public:
    enum class Presentation { popup, window };

    // Takes the chrome as its child.
    explicit MenuPanel(ui::MenuWindowChrome* chrome);

    ui::MenuWindowChrome& chrome() { return *chrome_; }
    Presentation presentation() const { return presentation_; }
    // Changing it hides the panel (the native window is made anew).
    void setPresentation(Presentation presentation);
    // A popup blends with what is behind it where a compositor runs, else it is opaque with
    // its corners cut by a mask. An ordinary window is always opaque.
    void setTranslucent(bool translucent);
    // Shows, raises and activates, and gives the content the keyboard focus.
    void present();
    // Puts the popup at `frame`. On native Wayland, where the compositor places it, at a fixed
    // size: tiling compositors float a window whose size cannot change.
    void place(const QRect& frame);

signals:
    // The popup lost activation: a click elsewhere.
    void resignedActive();
    // The window's close button.
    void closeRequested();
    // The native window is about to be mapped: the moment to set what the window manager
    // reads when it maps the window.
    void aboutToMap();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShape();

    ui::MenuWindowChrome* chrome_;
    Presentation presentation_ = Presentation::popup;
    bool translucent_ = false;
};

} // namespace tarnwick::tray
