/*
 * Declares a row of controls that reports settings and quit requests as signals and opens help
 * itself. The view model is kept by reference and has to outlive the bar.
 */
#pragma once

#include <QWidget>

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

class HoverButton;
class KillAllArea;
class TextButton;

// Settings, help, the kill-all area and "Quit".
class FooterBar : public QWidget {
    Q_OBJECT

public:
    explicit FooterBar(TarnwickViewModel& viewModel, QWidget* parent = nullptr);

signals:
    void settingsRequested();
    void quitRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void openHelp();
    void applyPalette();

    TarnwickViewModel& viewModel_;
    // Children of the bar, which deletes them.
    HoverButton* settings_;
    HoverButton* help_;
    KillAllArea* killAll_;
    TextButton* quit_;
};

} // namespace tarnwick::ui
