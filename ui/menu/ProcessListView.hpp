#pragma once

#include "ui/menu/RowFactory.hpp"

#include <QWidget>

#include <optional>
#include <string>

namespace tarnwick {
class Navigation;
class ProcessActions;
class Settings;
} // namespace tarnwick

namespace tarnwick::ui {

class EmptyStateView;
class RowStack;

// The list area: a message when nothing matches or nothing listens, else the visible rows,
// stacked at their natural height up to `maxVisibleRows` and scrolling beyond.
class ProcessListView : public QWidget {
    Q_OBJECT

public:
    enum class Variant { noMatch, nothingListening, rows, scrolling };

    // Without a factory the rows are PortRowViews over the navigation and the actions.
    ProcessListView(Navigation& navigation, const Settings& settings, ProcessActions& actions,
                    int rowHeight, int maxVisibleRows, RowFactory factory = {},
                    QWidget* parent = nullptr);

    Variant variant() const { return variant_; }
    EmptyStateView& emptyState() { return *emptyState_; }
    RowStack& rows() { return *rows_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    bool showsRows() const { return variant_ == Variant::rows || variant_ == Variant::scrolling; }
    void update();
    void selectionChanged();

    Navigation& navigation_;
    const Settings& settings_;
    int scrollHeight_;
    int maxVisibleRows_;
    EmptyStateView* emptyState_;
    RowStack* rows_;
    Variant variant_ = Variant::nothingListening;
    std::optional<std::string> selectedID_;
};

} // namespace tarnwick::ui
