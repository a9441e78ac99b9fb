#pragma once

#include "discovery/PortProcess.hpp"
#include "ui/menu/RowFactory.hpp"

#include <QAbstractScrollArea>
#include <QPointer>

#include <string>
#include <unordered_map>
#include <vector>

class QPropertyAnimation;
class QScrollBar;

namespace tarnwick::ui {

class SeparatorLine;

// The rows of the list over a virtual content as tall as all of them. Only the rows in and
// just around the viewport have widgets; the others are made when they scroll into view and
// dropped when they leave it. Each row's expansion is kept per id for as long as the id stays
// in the list.
class RowStack : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int separatorInset = 12;

    explicit RowStack(RowFactory factory, QWidget* parent = nullptr);
    ~RowStack() override;

    // `viewportHeight` 0: as tall as the rows, never scrolling; otherwise that high, scrolling.
    void setRows(std::vector<PortProcess> rows, int viewportHeight);
    const std::vector<PortProcess>& rows() const { return rows_; }
    bool isScrollable() const { return viewportHeight_ > 0; }
    int contentHeight() const { return tops_.back(); }

    // Scrolls, animated, so the row with `id` is centred; false when it is not in the list or
    // the list does not scroll.
    bool centreOn(const std::string& id);
    int scrollOffset() const;
    void setScrollOffset(int offset);
    // Where row `id` starts in the virtual content, or -1.
    int rowTop(const std::string& id) const;

    // The widget of row `id` while it has one.
    PortRowView* rowView(const std::string& id) const;
    std::vector<PortRowView*> rowViews() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void contentHeightChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int heightOf(size_t index) const;
    void recompute();
    void placeRows();
    void retire(const std::string& id);
    void followPointer();
    void onExpandedChanged(const std::string& id, bool expanded);
    bool remeasureExpanded();
    void styleScrollBar();
    void placeScrollBar();

    RowFactory factory_;
    std::vector<PortProcess> rows_;
    std::unordered_map<std::string, size_t> indexOf_;
    std::vector<int> tops_{0};
    int viewportHeight_ = 0;
    std::unordered_map<std::string, PortRowView*> views_;
    // Expanded rows by id, with the height they last measured.
    std::unordered_map<std::string, int> expandedHeights_;
    std::vector<SeparatorLine*> separators_;
    QScrollBar* overlayBar_;
    QPointer<QPropertyAnimation> scrollAnimation_;
};

} // namespace tarnwick::ui
