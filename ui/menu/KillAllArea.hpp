#pragma once

#include <QWidget>

namespace tarnwick {
class Navigation;
class ProcessActions;
} // namespace tarnwick

namespace tarnwick::ui {

class HoverButton;
class TextButton;

// "Kill all" with the number of visible dev servers, or, once pressed, the confirmation pair.
class KillAllArea : public QWidget {
    Q_OBJECT

public:
    KillAllArea(Navigation& navigation, ProcessActions& actions, QWidget* parent = nullptr);

    // As tall in both states, so the footer, and a panel standing on it, keep still.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void applyPalette();
    int steadyHeight() const;

    Navigation& navigation_;
    ProcessActions& actions_;
    HoverButton* killAll_;
    TextButton* confirm_;
    HoverButton* cancel_;
};

} // namespace tarnwick::ui
