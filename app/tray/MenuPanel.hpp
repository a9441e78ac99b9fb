#pragma once

#include "app/tray/PanelPlacement.hpp"

#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarnwick::ui {
class MenuWindowChrome;
}

namespace tarnwick::tray {

// The one window that shows the menu content: a frameless, always-on-top tool window beside
// the tray icon, or an ordinary window while no tray host runs. Not a Qt::Popup: Qt leaves
// popups out of the accessibility tree, so a screen reader could not walk the panel.
//
// It sizes and places itself: given where it opens, it measures its content at that screen's
// menu width, and while it is shown it follows each new size of the content on the next turn.
class MenuPanel : public QWidget {
    Q_OBJECT

public:
    enum class Presentation { popup, window };

    // Takes the chrome as its child. `pointer` tells where the pointer is (placement
    // coordinates), which a panel on a bottom bar keeps its header under.
    MenuPanel(ui::MenuWindowChrome* chrome, std::function<Point()> pointer);

    ui::MenuWindowChrome& chrome() { return *chrome_; }
    // Before showing: hangs it from the icon at `site`, placed there for its content measured
    // afresh, and kept at the site, whatever the content does, until it is hidden.
    void placeAt(const PanelSite& site);
    // Before showing: its content measured afresh at the menu width of `screen`, and the panel
    // sized to it where it stands (where the window manager puts a window).
    void standFree(const std::optional<Screen>& screen);
    // The site it hangs from while shown; none when it stands free or is hidden.
    const std::optional<PanelSite>& site() const { return site_; }
    // The content's latest size, which it follows while shown.
    Size contentSize() const { return content_; }
    Presentation presentation() const { return presentation_; }
    // Changing it hides the panel (the native window is made anew).
    void setPresentation(Presentation presentation);
    // A popup blends with what is behind it where a compositor runs, else it is opaque with
    // its corners cut by a mask. An ordinary window is always opaque.
    void setTranslucent(bool translucent);
    // Shows, raises and activates, and gives the content the keyboard focus.
    void present();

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
    void hideEvent(QHideEvent* event) override;

private:
    void applyShape();
    void measureAt(const std::optional<Screen>& screen);
    void contentSizeChanged(QSizeF size);
    void followContent();
    // Puts the popup at `frame`. On native Wayland, where the compositor places it, at a fixed
    // size: tiling compositors float a window whose size cannot change.
    void place(const QRect& frame);

    ui::MenuWindowChrome* chrome_;
    std::function<Point()> pointer_;
    Presentation presentation_ = Presentation::popup;
    bool translucent_ = false;
    std::optional<PanelSite> site_;
    Size content_;
    QTimer follow_; // the next turn's placement for a new content size
};

} // namespace tarnwick::tray
