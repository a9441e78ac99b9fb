#include "ui/row/PortRowView.hpp"

#include "state/TarnwickViewModel.hpp"

namespace tarnwick::ui {

PortRowView::PortRowView(TarnwickViewModel& viewModel, const PortProcess& process, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), process_(process) {
    setMinimumHeight(collapsedHeight);
}

PortRowView::~PortRowView() = default;

void PortRowView::setProcess(const PortProcess& process) {
    process_ = process;
}
const PortProcess& PortRowView::process() const {
    return process_;
}
bool PortRowView::isExpanded() const {
    return isExpanded_;
}
void PortRowView::setExpanded(bool expanded) {
    if (expanded == isExpanded_) return;
    isExpanded_ = expanded;
    emit expandedChanged(expanded);
}
bool PortRowView::isHovered() const {
    return isHovered_;
}
bool PortRowView::confirmingKill() const {
    return confirmingKill_;
}
bool PortRowView::isSelected() const {
    return viewModel_.keyboardNavigationActive() && viewModel_.selectedProcessID() == process_.id();
}
bool PortRowView::showsKillConfirmation() const {
    return confirmingKill_ || viewModel_.pendingKillID() == process_.id();
}

} // namespace tarnwick::ui
