/*
 * Drives the process list widget through its model and checks what appears: tests load generated
 * processes into the navigation state, show the list in a real window, then read back the variant,
 * the rows, their geometry and the scroll offset. ListFixture owns that window and counts the rows
 * its factory makes, which lets a test tell a reused row from a rebuilt one. Collapsed rows are 52
 * pixels high and the list stops growing at eight of them, 416 pixels; most expected numbers
 * follow from these two. The MenuMachine is declared before the fixture, since the row factory
 * keeps a reference to it.
 */
#include "ui/menu/ProcessListView.hpp"
#include "tests/support/EventLoopWait.hpp"
#include "tests/ui/MenuTestSupport.hpp"
#include "tests/ui/PointerEvents.hpp"
#include "ui/menu/EmptyStateView.hpp"
#include "ui/menu/RowLayout.hpp"
#include "ui/menu/RowStack.hpp"
#include "ui/menu/SeparatorLine.hpp"

#include <QCursor>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace tarnwick::ui {
namespace {

using testing::MenuMachine;
using testing::rows;
using Variant = ProcessListView::Variant;

constexpr int kWidth = 360;
constexpr int kExpandedHeight = 140;

// A row whose height follows its expansion, whatever the real row's layout does.
class TallRow : public PortRowView {
public:
    using PortRowView::PortRowView;
    // Fixed heights let the tests work out positions by hand: three rows with one expanded take 2
    // * 52 + 140 = 244 pixels.
    QSize sizeHint() const override { return {kWidth, isExpanded() ? kExpandedHeight : 52}; }
    // With no height-for-width, a layout has to take the height from sizeHint().
    bool hasHeightForWidth() const override { return false; }
};

// The list in a shown window of the panel's width, with a factory that counts what it makes.
struct ListFixture {
    // The factory captures both this and the machine by reference, so the fixture must stay where
    // it was built and the machine must outlive it.
    explicit ListFixture(MenuMachine& machine) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The 52 and the 8 fix the numbers used below: 8 * 52 = 416 is the height at which the
        // list stops growing and begins to scroll.
        list = new ProcessListView(
            machine.model->navigation(), machine.model->settings(), machine.model->actions(), 52, 8,
            [this, &machine](const PortProcess& process, QWidget* parent) {
                ++made;
                return new TallRow(machine.model->navigation(), machine.model->actions(), process,
                                   parent);
            },
            &window);
        layout->addWidget(list);
        // The stretch takes the spare height of the window, so the list's own height can be read
        // from it.
        layout->addStretch(1);
        window.setFixedWidth(kWidth);
        // 700 is well above 416, so the window is not what limits the list's height.
        window.resize(kWidth, 700);
        window.show();
        // An EXPECT, because googletest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    RowStack& stack() { return list->rows(); }
    // No scroll animation is running or waiting.
    bool still() {
        // The search is recursive, so an animation inside a row counts too, and a paused one is
        // not still.
        for (auto* animation : stack().findChildren<QPropertyAnimation*>())
            if (animation->state() != QAbstractAnimation::Stopped) return false;
        return true;
    }

    QWidget window;
    // Owned by the window, its parent.
    ProcessListView* list = nullptr;
    int made = 0;
};

// The search is tested first: text that matches nothing gives noMatch even when there are no
// processes at all. Then comes the empty list, and last the count, where eight rows still fit and
// nine scroll. The count is taken after the search: twelve processes would scroll, but the three
// that match "app-1" do not.
TEST(ProcessListView, ShowsOneVariantTestedInOrder) {
    struct Case {
        const char* name;
        int processes;
        bool showAll;
        std::string search;
        Variant variant;
        QString title, hint;
    };
    const QString noMatchHint = "Try a port, process name, command, PID, or directory";
    const std::vector<Case> cases{
        {"no match, no processes", 0, false, "zzz", Variant::noMatch, "No matching processes",
         noMatchHint},
        {"no match among rows", 3, false, "zzz", Variant::noMatch, "No matching processes",
         noMatchHint},
        {"nothing, dev only", 0, false, "", Variant::nothingListening, "No dev servers running",
         "Toggle “Show all” to see every port"},
        {"nothing, show all", 0, true, "", Variant::nothingListening, "No listening ports", ""},
        {"one row", 1, false, "", Variant::rows, "", ""},
        {"eight rows", 8, false, "", Variant::rows, "", ""},
        {"nine rows", 9, false, "", Variant::scrolling, "", ""},
        {"search keeps nine", 12, false, "app-1", Variant::rows, "", ""}, // app-1, app-10, app-11
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case keeps the search text and the switch of one from leaking
        // into the next.
        MenuMachine machine;
        // The state is complete before the list exists, so this covers what the list reads at
        // construction; later changes are the next test's subject.
        if (c.showAll) machine.model->settings().setShowAll(true);
        machine.model->navigation().setProcesses(rows(c.processes));
        machine.model->navigation().setSearchText(c.search);
        ListFixture fixture(machine);
        testing::settle();

        EXPECT_EQ(fixture.list->variant(), c.variant);
        const bool empty = c.variant == Variant::noMatch || c.variant == Variant::nothingListening;
        EXPECT_EQ(fixture.list->emptyState().isVisible(), empty);
        EXPECT_EQ(fixture.stack().isVisible(), !empty);
        if (empty) {
            EXPECT_EQ(fixture.list->emptyState().title(), c.title);
            EXPECT_EQ(fixture.list->emptyState().hint(), c.hint);
            EXPECT_EQ(fixture.made, 0);
            continue;
        }
        // The filtered processes, not c.processes, decide the height and the number of rows.
        const auto visible = machine.model->navigation().visibleProcesses();
        if (c.variant == Variant::rows) {
            // Natural height, every row built, nothing to scroll.
            EXPECT_EQ(fixture.list->height(), int(visible.size()) * 52);
            EXPECT_EQ(fixture.stack().verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(fixture.made, int(visible.size()));
        } else {
            EXPECT_EQ(fixture.list->height(), 416);
            // Nine rows take 468 pixels and 416 are in view, which leaves 52 to scroll.
            EXPECT_EQ(fixture.stack().verticalScrollBar()->maximum(), 9 * 52 - 416);
            // This bar is looked up by name because it is a different one from
            // verticalScrollBar(), which holds the offset and stays hidden.
            EXPECT_TRUE(fixture.stack().findChild<QScrollBar*>("rowScrollBar")->isVisible());
        }
    }
}

// Starts from an empty model and reads the list right after each change, without settling, so the
// list has to follow the model at once.
TEST(ProcessListView, FollowsTheSearchAndTheShowAllSwitch) {
    MenuMachine machine;
    ListFixture fixture(machine);
    EXPECT_EQ(fixture.list->emptyState().title(), "No dev servers running");

    machine.model->navigation().setProcesses(rows(3));
    EXPECT_EQ(fixture.list->variant(), Variant::rows);
    machine.model->navigation().setSearchText("3002");
    EXPECT_EQ(fixture.stack().rows().size(), 1u);
    machine.model->navigation().setSearchText("nothing-like-it");
    EXPECT_EQ(fixture.list->variant(), Variant::noMatch);
    // The search is cleared before the processes go; with text left in it, the empty list would
    // report noMatch instead of the title expected below.
    machine.model->navigation().setSearchText("");
    machine.model->navigation().setProcesses({});
    machine.model->settings().setShowAll(true);
    EXPECT_EQ(fixture.list->emptyState().title(), "No listening ports");
    EXPECT_EQ(fixture.list->emptyState().hint(), "");
}

// The separator below a row is a line over its last pixel, inset 12; the last row has none.
TEST(ProcessListView, SeparatesRowsButNotAfterTheLast) {
    // Three rows fit without scrolling; twelve take 624 pixels and scroll by up to 208.
    for (int count : {3, 12}) {
        SCOPED_TRACE(count);
        MenuMachine machine;
        machine.model->navigation().setProcesses(rows(count));
        ListFixture fixture(machine);
        // Brings the last row into view, as it is the one that must have no line. For three rows
        // the maximum is 0 and nothing moves.
        fixture.stack().setScrollOffset(fixture.stack().verticalScrollBar()->maximum());
        testing::settle();

        std::vector<QRect> lines;
        // Hidden lines are left out, since a stale geometry could match a row by accident.
        for (auto* line : fixture.stack().findChildren<SeparatorLine*>("rowSeparator"))
            if (line->isVisible()) lines.push_back(line->geometry());
        const auto visible = machine.model->navigation().visibleProcesses();
        int shown = 0;
        for (size_t i = 0; i < visible.size(); ++i) {
            const PortRowView* view = fixture.stack().rowView(visible[i].id());
            // Rows out of view may have no widget, so just those on screen are compared.
            if (!view || !view->isVisible()) continue;
            ++shown;
            const QRect r = view->geometry();
            // Both geometries are relative to a parent, so the comparison relies on lines and rows
            // sharing one. QRect::bottom() is inclusive: a row at 0 that is 52 high has its bottom
            // at 51.
            const bool separated = std::any_of(lines.begin(), lines.end(), [&](const QRect& l) {
                return l.top() == r.bottom() && l.left() == 12 && l.right() == r.right();
            });
            EXPECT_EQ(separated, i + 1 < visible.size()) << visible[i].id();
        }
        // Without this the loop could skip every row and still pass.
        EXPECT_GT(shown, 2);
    }
}

TEST(ProcessListView, CentresANewlySelectedRowAndNothingElse) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(20));
    ListFixture fixture(machine);
    RowStack& stack = fixture.stack();
    const auto visible = machine.model->navigation().visibleProcesses();

    machine.model->navigation().setSelectedProcessID(visible[10].id());
    // Row 10 starts at 520. To stand in the middle it needs (416 - 52) / 2 = 182 pixels above it,
    // an offset of 338, within the range of 0 to 624.
    const int centred = centredOffset(10 * 52, 52, 416, 20 * 52);
    // If the target were 0, the wait below would succeed without any scrolling.
    ASSERT_GT(centred, 0);
    ASSERT_EVENTUALLY_EQ(stack.scrollOffset(), centred);

    // Nothing, an unknown id, and the same id once more (every scan re-assigns it) leave a
    // scrolled list where the user put it.
    stack.setScrollOffset(0);
    for (const std::optional<std::string>& id :
         {std::optional<std::string>(), std::optional<std::string>("1-1"),
          std::optional<std::string>("1-1")}) {
        machine.model->navigation().setSelectedProcessID(id);
        // The offset alone proves little, because an animation that has just started may still
        // stand at 0.
        EXPECT_TRUE(fixture.still());
        EXPECT_EQ(stack.scrollOffset(), 0);
    }
    // The last row starts at 988 and would need an offset of 806 to be centred, so the list stops
    // at its maximum, 624.
    machine.model->navigation().setSelectedProcessID(visible[19].id());
    ASSERT_EVENTUALLY_EQ(stack.scrollOffset(), stack.verticalScrollBar()->maximum());
    stack.setScrollOffset(0);
    machine.model->navigation().setSelectedProcessID(visible[19].id());
    EXPECT_TRUE(fixture.still());

    // A list short enough not to scroll never moves.
    machine.model->navigation().setProcesses(rows(5));
    machine.model->navigation().setSelectedProcessID(visible[3].id());
    EXPECT_TRUE(fixture.still());
    EXPECT_EQ(stack.scrollOffset(), 0);
}

TEST(ProcessListView, BuildsOnlyTheRowsInViewOfALongList) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(2000));
    ListFixture fixture(machine);
    RowStack& stack = fixture.stack();
    // The height covers all 2000 rows, 104000 pixels, although few of them have a widget.
    EXPECT_EQ(stack.contentHeight(), 2000 * 52);
    // Eight rows fill the view; the upper bound leaves room for some spare ones without allowing a
    // count that grows with the list.
    EXPECT_LE(fixture.made, 30);
    EXPECT_GE(fixture.made, 8);

    // The wheel scrolls the list, though the bar that models the offset is never shown. (A
    // wheel over a row reaches the viewport by propagation, which only real events take.)
    QWheelEvent wheel(QPointF(20, 20), stack.viewport()->mapToGlobal(QPointF(20, 20)), {},
                      {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stack.viewport(), &wheel);
    EXPECT_GT(stack.scrollOffset(), 0);

    stack.setScrollOffset(stack.verticalScrollBar()->maximum());
    testing::settle();
    const auto visible = machine.model->navigation().visibleProcesses();
    const PortRowView* last = stack.rowView(visible.back().id());
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->process().id(), visible.back().id());
    // The inclusive bottom of a row flush with the viewport's lower edge is one less than the
    // viewport's height.
    EXPECT_EQ(last->geometry().bottom(), stack.viewport()->height() - 1);
    const PortRowView* eighthFromEnd = stack.rowView(visible[1992].id());
    ASSERT_NE(eighthFromEnd, nullptr);
    // Row 1992 starts at 103584, which is exactly the largest offset, 104000 - 416.
    EXPECT_EQ(eighthFromEnd->geometry().top(), 0);
    // The rows that left the view were let go.
    EXPECT_EQ(stack.rowView(visible.front().id()), nullptr);
    EXPECT_LE(stack.rowViews().size(), 30u);
    // Twice the first bound, for the two ends of the list: jumping to the bottom must not build
    // the rows in between.
    EXPECT_LE(fixture.made, 60);
}

TEST(ProcessListView, TheHoverFollowsThePointerWhenTheListScrollsUnderIt) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(20));
    ListFixture fixture(machine);
    RowStack& stack = fixture.stack();
    const auto visible = machine.model->navigation().visibleProcesses();
    // The pointer rests over the second row, which has it.
    const QPoint over = stack.viewport()->mapToGlobal(QPoint(100, 52 + 26));
    QCursor::setPos(over);
    ASSERT_EQ(QCursor::pos(), over) << "the platform keeps no pointer";
    PortRowView* first = stack.rowView(visible[1].id());
    ASSERT_NE(first, nullptr);
    testing::hover(*first, true);
    ASSERT_TRUE(first->isHovered());

    // The wheel moves three rows up under the still pointer.
    stack.setScrollOffset(3 * 52);
    testing::settle();
    EXPECT_FALSE(first->isHovered()) << "the row that left the pointer keeps its buttons";
    const PortRowView* under = stack.rowView(visible[4].id());
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->isHovered());
    // Exactly one row may be hovered, so a leftover hover on any other built row fails here.
    for (const auto* view : stack.rowViews())
        EXPECT_EQ(view->isHovered(), view == under) << view->process().displayName;
}

TEST(ProcessListView, AReopenedMenuStartsAtTheTop) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(20));
    machine.model->navigation().setIsMenuOpen(true);
    ListFixture fixture(machine);
    // Keyboard navigation to the end scrolls the list down.
    fixture.stack().setScrollOffset(fixture.stack().verticalScrollBar()->maximum());
    ASSERT_GT(fixture.stack().scrollOffset(), 0);
    machine.model->menuDidClose();
    machine.model->navigation().setIsMenuOpen(true);
    // Read with no settling in between, so the list must be at the top as soon as the menu opens.
    EXPECT_EQ(fixture.stack().scrollOffset(), 0);
    // The shortcut's opening selects the first row, which is in view.
    machine.model->navigation().beginKeyboardNavigation();
    testing::settle();
    EXPECT_TRUE(fixture.still());
    EXPECT_EQ(fixture.stack().scrollOffset(), 0);
}

TEST(ProcessListView, UpdatesTheRowsItHasInPlace) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(3));
    ListFixture fixture(machine);
    auto next = rows(3);
    // The address is kept to show later that the same widget was reused.
    const PortRowView* before = fixture.stack().rowView(next[1].id());
    ASSERT_NE(before, nullptr);

    next[1].cpuPercent = 88;
    // The changed process moves from index 1 to 0, so its widget has to be found by id and not by
    // position.
    next.erase(next.begin()); // the first row's process went away
    next.push_back(testing::row(900, 9000, "new"));
    machine.model->navigation().setProcesses(next);
    EXPECT_EQ(fixture.stack().rowView(next[0].id()), before);
    EXPECT_EQ(before->process().cpuPercent, 88);
    EXPECT_EQ(fixture.stack().rowView(rows(1)[0].id()), nullptr);
    // Three rows at the start and one for the new process; a rebuilt row would raise the count.
    EXPECT_EQ(fixture.made, 4);
}

TEST(ProcessListView, KeepsEachRowsExpansionWhileItsIdStays) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(3));
    ListFixture fixture(machine);
    RowStack& stack = fixture.stack();
    const auto list = rows(3);
    stack.rowView(list[1].id())->setExpanded(true);
    EXPECT_EQ(stack.contentHeight(), 2 * 52 + kExpandedHeight);
    // The row below moves down at once, to 52 + 140 = 192.
    EXPECT_EQ(stack.rowView(list[2].id())->geometry().top(), 52 + kExpandedHeight);
    // The content height is right immediately, while the list's own height may take some event
    // loop turns to catch up.
    ASSERT_EVENTUALLY_EQ(fixture.list->height(), 2 * 52 + kExpandedHeight);

    machine.model->navigation().setProcesses(list); // a rescan that keeps the id
    EXPECT_TRUE(stack.rowView(list[1].id())->isExpanded());

    // Leaving the list for one update is enough to lose the expansion, as it belongs to the row
    // and not to a remembered id.
    machine.model->navigation().setProcesses({list[0], list[2]});
    machine.model->navigation().setProcesses(list); // back, as a new row
    EXPECT_FALSE(stack.rowView(list[1].id())->isExpanded());
    EXPECT_EQ(stack.contentHeight(), 3 * 52);
}

// Rows out of view are normally let go, but an expanded one must come back expanded, and its extra
// 88 pixels must stay in the content height, or the rows below would shift.
TEST(ProcessListView, KeepsAnExpandedRowScrolledOutOfView) {
    MenuMachine machine;
    machine.model->navigation().setProcesses(rows(200));
    ListFixture fixture(machine);
    RowStack& stack = fixture.stack();
    const auto list = machine.model->navigation().visibleProcesses();
    stack.rowView(list[0].id())->setExpanded(true);
    // Asked by id, the second row's top already reflects the expanded height above it.
    EXPECT_EQ(stack.rowTop(list[1].id()), kExpandedHeight);

    stack.setScrollOffset(stack.verticalScrollBar()->maximum());
    testing::settle();
    stack.setScrollOffset(0);
    testing::settle();
    ASSERT_NE(stack.rowView(list[0].id()), nullptr);
    EXPECT_TRUE(stack.rowView(list[0].id())->isExpanded());
    EXPECT_EQ(stack.contentHeight(), 199 * 52 + kExpandedHeight);
}

} // namespace
} // namespace tarnwick::ui
