#pragma once

#include <QWidget>

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

// Everything inside the panel, top to bottom: header, search bar, list area, footer and, while
// the keyboard drives the list, the key hints. Fixed to the width it is given; its height is
// the natural height of what it shows.
class MenuContentView : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowHeight = 52;
    static constexpr int maxVisibleRows = 8;

    MenuContentView(TarnwickViewModel& viewModel, double width, QWidget* parent = nullptr);

    void setContentWidth(double width);
    double contentWidth() const { return width_; }

signals:
    void settingsRequested();
    void quitRequested();

private:
    TarnwickViewModel& viewModel_;
    double width_;
};

} // namespace tarnwick::ui
