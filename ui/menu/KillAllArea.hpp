#pragma once

#include <QWidget>

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

class HoverButton;
class TextButton;

// "Kill all" with the number of visible dev servers, or, once pressed, the confirmation pair.
class KillAllArea : public QWidget {
    Q_OBJECT

public:
    explicit KillAllArea(TarnwickViewModel& viewModel, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow();
    void applyPalette();

    TarnwickViewModel& viewModel_;
    HoverButton* killAll_;
    TextButton* confirm_;
    HoverButton* cancel_;
};

} // namespace tarnwick::ui
