#pragma once

#include "discovery/PortProcess.hpp"

#include <QWidget>

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

// One row of the panel's list: port, name, live figures, hover actions, an inline kill
// confirmation and an expandable details block.
class PortRowView : public QWidget {
    Q_OBJECT

public:
    static constexpr int collapsedHeight = 52;

    PortRowView(TarnwickViewModel& viewModel, const PortProcess& process,
                QWidget* parent = nullptr);
    ~PortRowView() override;

    // Same id: new figures; the row's flags stay.
    void setProcess(const PortProcess& process);
    const PortProcess& process() const;

    bool isExpanded() const;
    void setExpanded(bool expanded);
    bool isHovered() const;
    bool confirmingKill() const;
    bool isSelected() const;
    bool showsKillConfirmation() const;

signals:
    void expandedChanged(bool expanded);

private:
    TarnwickViewModel& viewModel_;
    PortProcess process_;
    bool isHovered_ = false;
    bool confirmingKill_ = false;
    bool isExpanded_ = false;
};

} // namespace tarnwick::ui
