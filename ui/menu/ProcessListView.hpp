#pragma once

#include "ui/menu/RowFactory.hpp"

#include <QWidget>

#include <optional>
#include <string>

namespace tarnwick {
class TarnwickViewModel;
}

namespace tarnwick::ui {

class EmptyStateView;
class RowStack;

// The list area: a message when nothing matches or nothing listens, else the visible rows,
// stacked at their natural height up to `maxVisibleRows` and scrolling beyond.
class ProcessListView : public QWidget {
    Q_OBJECT

public:
    enum class Variant { noMatch, nothingListening, rows, scrolling };

    // Without a factory the rows are PortRowViews of the view model.
    ProcessListView(TarnwickViewModel& viewModel, int rowHeight, int maxVisibleRows,
                    RowFactory factory = {}, QWidget* parent = nullptr);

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

    TarnwickViewModel& viewModel_;
    int scrollHeight_;
    int maxVisibleRows_;
    EmptyStateView* emptyState_;
    RowStack* rows_;
    Variant variant_ = Variant::nothingListening;
    std::optional<std::string> selectedID_;
};

} // namespace tarnwick::ui
