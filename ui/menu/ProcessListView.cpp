/*
 * Shows either the process rows or a message in their place. update() reads Navigation and
 * Settings, picks a variant, and from it sets the message, the rows, the scroll height and which
 * of the two children is visible. The size functions then answer for the visible child. Changes to
 * the processes or the search text run update() again, while a new selection only moves the scroll
 * position.
 */
#include "ui/menu/ProcessListView.hpp"

#include "state/Navigation.hpp"
#include "state/ProcessActions.hpp"
#include "state/Settings.hpp"
#include "ui/menu/EmptyStateView.hpp"
#include "ui/menu/RowStack.hpp"
#include "ui/row/PortRowView.hpp"

#include <QVBoxLayout>

namespace tarnwick::ui {

// The scroll height is fixed here from collapsed rows: a row height of 44 and a limit of 8 give
// 352, even if rows are expanded later.
ProcessListView::ProcessListView(Navigation& navigation, const Settings& settings,
                                 ProcessActions& actions, int rowHeight, int maxVisibleRows,
                                 RowFactory factory, QWidget* parent)
    : QWidget(parent), navigation_(navigation), settings_(settings),
      scrollHeight_(rowHeight * maxVisibleRows), maxVisibleRows_(maxVisibleRows),
      emptyState_(new EmptyStateView(this)),
      rows_(new RowStack(factory ? std::move(factory)
                                 : RowFactory([&navigation, &actions](const PortProcess& process,
                                                                      QWidget* parent) {
                                       // The factory is kept beyond this constructor and refers to
                                       // navigation and actions themselves, so both must outlive
                                       // the rows.
                                       return new PortRowView(navigation, actions, process, parent);
                                   }),
                         this)) {
    setObjectName("processList");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(emptyState_);
    layout->addWidget(rows_);
    // An expanded row changes the list's height.
    connect(rows_, &RowStack::contentHeightChanged, this, [this] { updateGeometry(); });

    connect(&navigation_, &Navigation::processesChanged, this, &ProcessListView::update);
    connect(&navigation_, &Navigation::searchTextChanged, this, &ProcessListView::update);
    // The switch changes only which message an empty list shows; its scan brings the rows.
    connect(&settings_, &Settings::showAllChanged, this, [this] {
        if (variant_ == Variant::nothingListening) update();
    });
    connect(&navigation_, &Navigation::selectedProcessIDChanged, this,
            &ProcessListView::selectionChanged);
    // Each opening starts at the top, where the keyboard's first selection is too.
    connect(&navigation_, &Navigation::isMenuOpenChanged, this, [this] {
        if (!navigation_.isMenuOpen()) rows_->setScrollOffset(0);
    });
    // Remembers the present selection, so a first signal that repeats it does not count as a
    // change.
    selectedID_ = navigation_.selectedProcessID();
    update();
}

// Hides QWidget::update(): a call on this class works out the list again rather than just asking
// for a repaint.
void ProcessListView::update() {
    // One reading serves the case test, the rows and the last-row test.
    std::vector<PortProcess> visible = navigation_.visibleProcesses();
    // Tested first, so a search without a hit shows this message even when there are no processes
    // at all.
    if (!navigation_.searchText().empty() && visible.empty()) {
        variant_ = Variant::noMatch;
        emptyState_->setState("magnifyingglass", "No matching processes",
                              "Try a port, process name, command, PID, or directory");
    } else if (navigation_.processes().empty()) {
        variant_ = Variant::nothingListening;
        if (settings_.showAll())
            emptyState_->setState("powerplug", "No listening ports", {});
        else
            emptyState_->setState("powerplug", "No dev servers running",
                                  "Toggle “Show all” to see every port");
    } else {
        // With a limit of 8, eight rows keep their natural height and a ninth makes the list
        // scroll.
        variant_ = visible.size() <= size_t(maxVisibleRows_) ? Variant::rows : Variant::scrolling;
    }
    // The message variants hand over no rows, so none from an earlier pass stay behind.
    if (!showsRows()) visible.clear();
    rows_->setRows(std::move(visible), variant_ == Variant::scrolling ? scrollHeight_ : 0);
    emptyState_->setVisible(!showsRows());
    rows_->setVisible(showsRows());
    updateGeometry();
}

QSize ProcessListView::sizeHint() const {
    return showsRows() ? rows_->sizeHint() : emptyState_->sizeHint();
}

// The height depends on the width only while a message is showing; rows answer with their plain
// size hint.
bool ProcessListView::hasHeightForWidth() const {
    return !showsRows() && emptyState_->hasHeightForWidth();
}

int ProcessListView::heightForWidth(int width) const {
    return hasHeightForWidth() ? emptyState_->heightForWidth(width) : sizeHint().height();
}

void ProcessListView::selectionChanged() {
    // The signal comes with every assignment; only a new id moves the list.
    const auto& selected = navigation_.selectedProcessID();
    if (selected == selectedID_) return;
    // Recorded in each variant, so a selection made while all rows fit is not taken for a new one
    // once the list scrolls.
    selectedID_ = selected;
    // A cleared selection leaves the scroll position alone, and a list that does not scroll has
    // nothing to centre.
    if (selected && variant_ == Variant::scrolling) rows_->centreOn(*selected);
}

} // namespace tarnwick::ui
