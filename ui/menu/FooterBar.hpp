/*
 * Declares the footer's controls as one widget; settings and quit leave it as signals, which
 * MenuContentView passes on to MenuWindowChrome and from there to the panel's owner.
 */
#pragma once

#include <QWidget>

namespace tarnwick {
class Navigation;
class ProcessActions;
} // namespace tarnwick

namespace tarnwick::ui {

class HoverButton;
class KillAllArea;
class TextButton;

// Settings, help, the kill-all area and "Quit".
class FooterBar : public QWidget {
    Q_OBJECT

public:
    FooterBar(Navigation& navigation, ProcessActions& actions, QWidget* parent = nullptr);

signals:
    void settingsRequested();
    void quitRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void openHelp();
    void applyPalette();

    // Held by reference, so the object must outlive the bar.
    ProcessActions& actions_;
    HoverButton* settings_;
    HoverButton* help_;
    KillAllArea* killAll_;
    TextButton* quit_;
};

} // namespace tarnwick::ui
