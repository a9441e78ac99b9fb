#pragma once

#include <QWidget>

class QTabWidget;

namespace tarnwick {
class Settings;
class KeyLayout;
} // namespace tarnwick

namespace tarnwick::ui {

class ShortcutSettingsPage;

// The "Tarnwick Settings" window: the General, Shortcut and Refresh tabs over the view
// model's preferences. It keeps nothing of its own; each change takes effect at once.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int windowWidth = 420;
    static constexpr int windowHeight = 360;

    SettingsWindow(Settings& settings, const KeyLayout* layout, QWidget* parent = nullptr);

    // Shows the window, in front and active, wherever it was.
    void showAndRaise();

    QTabWidget& tabs() { return *tabs_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void tintTabIcons();

    QTabWidget* tabs_;
    ShortcutSettingsPage* shortcutPage_;
};

} // namespace tarnwick::ui
