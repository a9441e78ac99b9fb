#pragma once

#include "discovery/PortProcess.hpp"

#include <QWidget>

class QHBoxLayout;
class QVariantAnimation;

namespace tarnwick {
class Navigation;
class ProcessActions;
} // namespace tarnwick

namespace tarnwick::ui {

class ElidedLabel;
class ExposureMark;
class FigureItem;
class HoverButton;
class RowActionArea;
class RowDetailsView;
struct Palette;

// One row of the panel's list: port, name, live figures, hover actions, an inline kill
// confirmation and an expandable details block. Cheap to make: the parts that only some
// rows ever show (actions, confirmation, details, animations) are made on first use.
class PortRowView : public QWidget {
    Q_OBJECT

public:
    // A row's height without its details: the list's unit of height.
    static constexpr int collapsedHeight = 52;
    static constexpr int expandMs = 150;

    PortRowView(Navigation& navigation, ProcessActions& actions, const PortProcess& process,
                QWidget* parent = nullptr);
    ~PortRowView() override;

    // Same id: new figures; the row's flags stay. Another id is another row: they reset.
    void setProcess(const PortProcess& process);
    const PortProcess& process() const;

    bool isExpanded() const;
    // At once, without animation: the list restores a row's expansion with it.
    void setExpanded(bool expanded);
    bool isHovered() const;
    // As the pointer's enter and leave do; for a list that moved the row under a still pointer.
    void setHovered(bool hovered);
    bool confirmingKill() const;
    bool isSelected() const;
    bool showsKillConfirmation() const;

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMainLine();
    void showFigures();
    QString folderName() const;
    void applyColours();
    void refreshState();
    void refreshAccessibleName();
    void ensureDetails();
    void toggleExpanded();
    void setExpansionProgress(double progress);
    bool inTapArea(const QPoint& position) const;

    void open();
    void showTerminal();
    void askToKill();
    void confirmKill(bool force);
    void cancelKill();

    Navigation& navigation_;
    ProcessActions& actions_;
    PortProcess process_;
    bool isHovered_ = false;
    bool confirmingKill_ = false;
    bool isExpanded_ = false;
    bool pressedInTapArea_ = false;

    QWidget* mainLine_ = nullptr;
    QHBoxLayout* mainLayout_ = nullptr;
    QWidget* tapArea_ = nullptr;
    ElidedLabel* portLabel_ = nullptr;
    ElidedLabel* nameLabel_ = nullptr;
    ExposureMark* exposureMark_ = nullptr;
    // The figures' line under the name, left to right.
    struct Figures {
        FigureItem* host = nullptr; // the terminal, editor or container engine it runs in
        FigureItem* uptime = nullptr;
        FigureItem* cpu = nullptr;
        FigureItem* memory = nullptr;
        FigureItem* energy = nullptr;
    };
    Figures figures_;
    RowActionArea* actionArea_ = nullptr; // made when first shown
    HoverButton* chevronButton_ = nullptr;
    RowDetailsView* details_ = nullptr;
    QVariantAnimation* expansion_ = nullptr;
    double expansionProgress_ = 0; // 0 collapsed, 1 expanded
};

} // namespace tarnwick::ui
