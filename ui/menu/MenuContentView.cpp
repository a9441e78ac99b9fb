#include "ui/menu/MenuContentView.hpp"

namespace tarnwick::ui {

MenuContentView::MenuContentView(TarnwickViewModel& viewModel, double width, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), width_(width) {
    setObjectName("menuContent");
    setFixedWidth(int(width));
}

void MenuContentView::setContentWidth(double width) {
    width_ = width;
    setFixedWidth(int(width));
}

} // namespace tarnwick::ui
