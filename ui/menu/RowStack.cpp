/*
 * Lays out a list whose widgets exist for only part of its rows. New rows, changed expansions and
 * changed measurements go through recompute(), which turns row heights into the running tops, sets
 * the scroll range and then calls placeRows() to create, move, hide or drop widgets. The hidden
 * built-in scroll bar holds the one true offset; scrolling it leads straight to placeRows(), since
 * no height has changed. Rows are tracked by id because their indexes shift with each new list,
 * and each key in views_ must also be in indexOf_ whenever rows are placed.
 */
#include "ui/menu/RowStack.hpp"

#include "ui/menu/RowLayout.hpp"
#include "ui/menu/SeparatorLine.hpp"
#include "ui/row/PortRowView.hpp"
#include "ui/style/Palette.hpp"

#include <QCursor>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <algorithm>

namespace tarnwick::ui {

namespace {

// Counted in collapsed rows above and below the viewport, so a short scroll finds its rows already
// built.
constexpr int overscanRows = 4;
constexpr int scrollBarWidth = 8;
constexpr int scrollAnimationMs = 200;

// The height a row needs at this width, never less than a collapsed row even if the view reports
// something smaller.
int measuredHeight(const PortRowView& view, int width) {
    const int natural =
        view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
    return std::max(PortRowView::collapsedHeight, natural);
}

} // namespace

RowStack::RowStack(RowFactory factory, QWidget* parent)
    : QAbstractScrollArea(parent), factory_(std::move(factory)),
      overlayBar_(new QScrollBar(Qt::Vertical, this)) {
    setObjectName("rowStack");
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The built-in bar stays the model of the offset; the visible one floats over the rows'
    // right padding, so the rows keep the footer's width.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Row widgets are children of the viewport, so their requests for a new size arrive there as
    // LayoutRequest events.
    viewport()->installEventFilter(this);

    overlayBar_->setObjectName("rowScrollBar");
    overlayBar_->setAccessibleName("Scroll processes");
    overlayBar_->hide();
    QScrollBar* model = verticalScrollBar();
    // Value and range flow from the model to the overlay, and dragging the overlay flows back. The
    // two-way value link ends by itself, because a scroll bar emits valueChanged only when its
    // value really changes.
    connect(model, &QScrollBar::rangeChanged, overlayBar_, &QScrollBar::setRange);
    connect(model, &QScrollBar::valueChanged, overlayBar_, &QScrollBar::setValue);
    connect(overlayBar_, &QScrollBar::valueChanged, model, &QScrollBar::setValue);
    styleScrollBar();
}

RowStack::~RowStack() = default;

// Replaces the list while keeping the widgets and expansions of ids that remain. The index is
// rebuilt first, as everything after it is checked against it, and views without a row are retired
// before recompute(), because placeRows() looks up each remaining view with at(), which throws for
// an unknown id.
void RowStack::setRows(std::vector<PortProcess> rows, int viewportHeight) {
    rows_ = std::move(rows);
    indexOf_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        indexOf_.emplace(rows_[i].id(), i);
    std::erase_if(expandedHeights_,
                  [&](const auto& entry) { return !indexOf_.contains(entry.first); });

    // Collected first and retired afterwards, since retire() erases from views_ and would
    // invalidate the iterator of this loop.
    std::vector<std::string> gone;
    for (const auto& [id, view] : views_) {
        const auto found = indexOf_.find(id);
        if (found == indexOf_.end()) {
            gone.push_back(id);
            continue;
        }
        // Also when equal: the uptime the row shows moves on with the clock.
        view->setProcess(rows_[found->second]);
    }
    for (const auto& id : gone)
        retire(id);

    viewportHeight_ = viewportHeight;
    recompute();
}

bool RowStack::centreOn(const std::string& id) {
    const auto found = indexOf_.find(id);
    if (!isScrollable() || found == indexOf_.end()) return false;
    // True means the row can be centred, also when the offset is already right and nothing needs
    // to move.
    const size_t index = found->second;
    const int target =
        centredOffset(tops_[index], heightOf(index), viewportHeight_, contentHeight());
    if (scrollAnimation_) scrollAnimation_->stop();
    if (target == scrollOffset()) return true;
    // No start value is set, so the animation begins at the current offset. It deletes itself when
    // it stops, and the QPointer then turns null, which is why each use of scrollAnimation_ tests
    // it first.
    auto* animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    animation->setDuration(scrollAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(target);
    scrollAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

int RowStack::scrollOffset() const {
    return verticalScrollBar()->value();
}

void RowStack::setScrollOffset(int offset) {
    // A running animation would overwrite the new offset on its next step. The scroll bar itself
    // clamps the value to its range.
    if (scrollAnimation_) scrollAnimation_->stop();
    verticalScrollBar()->setValue(offset);
}

int RowStack::rowTop(const std::string& id) const {
    const auto found = indexOf_.find(id);
    return found == indexOf_.end() ? -1 : tops_[found->second];
}

PortRowView* RowStack::rowView(const std::string& id) const {
    const auto found = views_.find(id);
    return found == views_.end() ? nullptr : found->second;
}

std::vector<PortRowView*> RowStack::rowViews() const {
    std::vector<PortRowView*> views;
    for (const auto& entry : views_)
        views.push_back(entry.second);
    return views;
}

QSize RowStack::sizeHint() const {
    // The width of 0 leaves the width to the surrounding layout; with the Fixed vertical policy
    // the height is taken as it is.
    return {0, isScrollable() ? viewportHeight_ : contentHeight()};
}

QSize RowStack::minimumSizeHint() const {
    return sizeHint();
}

void RowStack::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    placeScrollBar();
    // A new width can change the height an expanded row needs.
    if (!remeasureExpanded()) placeRows();
}

void RowStack::scrollContentsBy(int, int) {
    // The deltas are ignored: rows are placed afresh from the absolute offset, which also builds
    // those coming into view and drops those leaving.
    placeRows();
    followPointer();
}

// Qt sends enter and leave only when the pointer moves: a wheel or the keyboard moved the rows
// under a pointer that stayed, and the hover goes to the row now under it.
void RowStack::followPointer() {
    if (!isVisible()) return;
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    const bool inside = viewport()->rect().contains(pointer);
    for (const auto& [id, view] : views_)
        view->setHovered(inside && view->isVisible() && view->geometry().contains(pointer));
}

bool RowStack::eventFilter(QObject* watched, QEvent* event) {
    // A row asks for a new size (its details opened, or its figures now wrap).
    if (watched == viewport() && event->type() == QEvent::LayoutRequest) remeasureExpanded();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void RowStack::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) styleScrollBar();
}

int RowStack::heightOf(size_t index) const {
    // With nothing expanded, this skips an id lookup for each row.
    if (expandedHeights_.empty()) return PortRowView::collapsedHeight;
    const auto found = expandedHeights_.find(rows_[index].id());
    return found == expandedHeights_.end() ? PortRowView::collapsedHeight : found->second;
}

void RowStack::recompute() {
    std::vector<int> heights(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        heights[i] = heightOf(i);
    // Read before tops_ is replaced, so the signal at the end is sent only for a real change of
    // height, once the rows are in place.
    const int before = contentHeight();
    tops_ = rowTops(heights);
    // The furthest offset: content 500 high in a viewport of 300 scrolls from 0 to 200. Content
    // that fits gives 0, which also hides the overlay bar.
    const int maximum = isScrollable() ? std::max(0, contentHeight() - viewportHeight_) : 0;
    QScrollBar* model = verticalScrollBar();
    model->setPageStep(isScrollable() ? viewportHeight_ : 0);
    model->setSingleStep(PortRowView::collapsedHeight / 2);
    // The connected signals carry only range and value, so the steps are copied by hand.
    overlayBar_->setPageStep(model->pageStep());
    overlayBar_->setSingleStep(model->singleStep());
    // A range that shrinks moves the offset, which places the rows once more; harmless.
    model->setRange(0, maximum);
    placeScrollBar();
    placeRows();
    updateGeometry();
    if (contentHeight() != before) emit contentHeightChanged();
}

// Makes the widgets match the current offset, width and tops. A list that does not scroll counts
// its whole content as shown, so each of its rows gets a widget.
void RowStack::placeRows() {
    const int offset = scrollOffset();
    const int width = viewport()->width();
    const int shown = isScrollable() ? viewportHeight_ : contentHeight();
    const int overscan = overscanRows * PortRowView::collapsedHeight;
    const auto [first, last] = rowsInBand(tops_, offset - overscan, offset + shown + overscan);

    // Expanded rows keep their widgets out of view, so their height and state stay exact.
    std::vector<std::string> gone;
    for (const auto& [id, view] : views_) {
        const size_t index = indexOf_.at(id);
        if (index >= first && index < last) continue;
        if (expandedHeights_.contains(id))
            view->hide();
        else
            gone.push_back(id);
    }
    for (const auto& id : gone)
        retire(id);

    size_t used = 0;
    for (size_t i = first; i < last; ++i) {
        const std::string id = rows_[i].id();
        // A missing id inserts a null pointer here, which the factory's widget then fills through
        // the reference.
        PortRowView*& view = views_[id];
        if (!view) {
            view = factory_(rows_[i], viewport());
            // Expanded before the signal is connected, so that restoring the state does not call
            // recompute() in the middle of this loop. The lambda keeps the id rather than the
            // index, which may belong to another row after the next setRows().
            if (expandedHeights_.contains(id)) view->setExpanded(true);
            connect(view, &PortRowView::expandedChanged, this,
                    [this, id](bool expanded) { onExpandedChanged(id, expanded); });
        }
        view->setGeometry(0, tops_[i] - offset, width, heightOf(i));
        view->show();
        // The last row has no separator below it. The lines are a pool reused from the front on
        // each pass, and those left over are hidden at the end.
        if (i + 1 == rows_.size()) continue;
        if (used == separators_.size()) {
            auto* line = new SeparatorLine("rowSeparator", 0, viewport());
            line->lower(); // the rows are drawn above their separators
            separators_.push_back(line);
        }
        SeparatorLine* line = separators_[used++];
        // The line covers the last pixel of its row: with the next row starting at 80 and an
        // offset of 30, it lies at y 49.
        line->setGeometry(separatorInset, tops_[i + 1] - SeparatorLine::thickness - offset,
                          std::max(0, width - separatorInset), SeparatorLine::thickness);
        line->show();
    }
    for (size_t i = used; i < separators_.size(); ++i)
        separators_[i]->hide();
}

void RowStack::retire(const std::string& id) {
    const auto found = views_.find(id);
    if (found == views_.end()) return;
    PortRowView* view = found->second;
    views_.erase(found);
    // From here on the dying view can no longer report an expansion for an id that may already
    // have a new widget.
    view->disconnect(this);
    view->hide();
    // Later: the row may be inside its own click handler (its kill dropped it from the list).
    view->deleteLater();
}

// Records or forgets the row's height, then recomputes, as the rows below it all move.
void RowStack::onExpandedChanged(const std::string& id, bool expanded) {
    PortRowView* view = rowView(id);
    if (!view) return;
    if (expanded)
        expandedHeights_[id] = measuredHeight(*view, viewport()->width());
    else
        expandedHeights_.erase(id);
    recompute();
}

// Measures the expanded rows again at the current width and recomputes once, after the loop, if
// any height differs. The result tells the caller whether the rows have been placed.
bool RowStack::remeasureExpanded() {
    bool changed = false;
    for (auto& [id, height] : expandedHeights_) {
        const PortRowView* view = rowView(id);
        if (!view) continue;
        const int measured = measuredHeight(*view, viewport()->width());
        changed = changed || measured != height;
        height = measured;
    }
    if (changed) recompute();
    return changed;
}

void RowStack::styleScrollBar() {
    const QColor handle = withAlpha(Palette::of(*this).primary, 0.3);
    // The margins leave a handle 6 wide (8 less 2 on the right), so a radius of 3 rounds its ends
    // fully. HexArgb keeps the handle's alpha, which the default colour name would drop.
    const QString sheet =
        QString("QScrollBar:vertical { background: transparent; width: %1px; margin: 2px 2px 2px "
                "0px; }"
                "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: "
                "24px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: "
                "transparent; }")
            .arg(scrollBarWidth)
            .arg(handle.name(QColor::HexArgb));
    // An equal sheet is not set again, which spares the bar a needless restyling.
    if (overlayBar_->styleSheet() != sheet) overlayBar_->setStyleSheet(sheet);
}

void RowStack::placeScrollBar() {
    overlayBar_->setGeometry(width() - scrollBarWidth, 0, scrollBarWidth, height());
    overlayBar_->setVisible(isScrollable() && verticalScrollBar()->maximum() > 0);
    // The bar is a sibling of the viewport and must stay above it to be seen and dragged.
    overlayBar_->raise();
}

} // namespace tarnwick::ui
